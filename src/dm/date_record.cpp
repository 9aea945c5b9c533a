#include "dm/date_record.h"

namespace kov {

dm_date_rec dm_date_record(const DateTime& date) {
    return {.second = date.second.value_or(DM_DATE_ABSENT),
            .minute = date.minute.value_or(DM_DATE_ABSENT),
            .hour = date.hour.value_or(DM_DATE_ABSENT),
            .day = date.day.value_or(DM_DATE_ABSENT),
            .month = date.month ? *date.month - 1 : DM_DATE_ABSENT,
            .year = date.year ? *date.year - DM_YEAR_BASE : DM_YEAR_ABSENT,
            .weekday = DM_DATE_ABSENT,
            .day_of_year = DM_DATE_ABSENT,
            .flag = 0};
}

DateTime dm_date_time(const dm_date_rec& record) {
    const auto part = [](int value, int offset = 0, int absent = DM_DATE_ABSENT) {
        return value == absent ? std::nullopt : std::optional(value + offset);
    };
    return {.year = part(record.year, DM_YEAR_BASE, DM_YEAR_ABSENT),
            .month = part(record.month, 1),
            .day = part(record.day),
            .hour = part(record.hour),
            .minute = part(record.minute),
            .second = part(record.second)};
}

}  // namespace kov
