// Dates and times as ODBC writes them: "2004-01-05", "12:30:00" or "2004-01-05 12:30:00".
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <kov/dm_driver.h>

namespace kov::odbc {

constexpr bool has_date(const dm_date_rec& date) { return date.year != DM_YEAR_ABSENT; }
constexpr bool has_time(const dm_date_rec& date) { return date.hour != DM_DATE_ABSENT; }

std::string date_text(const dm_date_rec& date);
// With `complete` it is always a timestamp.
std::string date_literal(dm_date_rec date, bool complete);

// What the text lacks is absent, and a fraction of a second is dropped. Nothing when it is neither a date nor empty.
std::optional<dm_date_rec> read_date(std::string_view text);

}  // namespace kov::odbc
