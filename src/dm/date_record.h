// Dates as drivers see them. Absent parts stay absent both ways.
#pragma once

#include <kov/dm_driver.h>

#include "fields/dates.h"

namespace kov {

dm_date_rec dm_date_record(const DateTime& date);
DateTime dm_date_time(const dm_date_rec& record);

}  // namespace kov
