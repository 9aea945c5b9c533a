#include "dm/odbc/dates.h"

#include <algorithm>

#include "dm/odbc/environment.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace kov::odbc {
namespace {

constexpr std::string_view date_shape = "9999-99-99";
constexpr std::string_view minutes_shape = "99:99";

// The separators may be any.
bool starts_like(std::string_view text, std::string_view shape) {
    return text.size() >= shape.size() &&
           std::ranges::equal(text.substr(0, shape.size()), shape, {}, is_digit, is_digit);
}

// Passes the number and the separator behind it.
int take_number(std::string_view& text, size_t digits) {
    const int number = leading_integer(text.substr(0, digits));
    text.remove_prefix(std::min(digits + 1, text.size()));
    return number;
}

}  // namespace

std::string date_text(const dm_date_rec& date) {
    const std::string time = format_text("%02d:%02d:%02d", date.hour, date.minute, date.second);
    if (!has_date(date)) return time;
    const std::string day = format_text("%04d-%02d-%02d", date.year + DM_YEAR_BASE, date.month + 1, date.day);
    return has_time(date) ? day + " " + time : day;
}

std::string date_literal(dm_date_rec date, bool complete) {
    if (complete && !has_time(date)) date.hour = date.minute = date.second = 0;
    if (complete && !has_date(date)) date.year = date.month = date.day = 0;
    const char* const kind = !has_date(date) ? "t" : has_time(date) ? "ts" : "d";
    return escape_sequence(format_text("%s '%s'", kind, date_text(date)));
}

std::optional<dm_date_rec> read_date(std::string_view text) {
    dm_date_rec date{};
    date.second = date.minute = date.hour = date.day = date.month = date.weekday = date.day_of_year = DM_DATE_ABSENT;
    date.year = DM_YEAR_ABSENT;
    text = trim(text);
    if (starts_like(text, date_shape)) {
        date.year = take_number(text, 4) - DM_YEAR_BASE;
        date.month = take_number(text, 2) - 1;
        date.day = take_number(text, 2);
    }
    if (text.empty()) return date;
    if (!starts_like(text, minutes_shape)) return std::nullopt;
    for (int* const part : {&date.hour, &date.minute, &date.second}) *part = take_number(text, 2);
    return date;
}

}  // namespace kov::odbc
