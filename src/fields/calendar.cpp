#include <array>
#include <ctime>

#include "fields/dates.h"

namespace kov {
namespace {

constexpr int first_year = 1753;
constexpr int last_year = 9999;
constexpr int some_leap_year = 2000;
constexpr int february = 2;
constexpr int days_in_common_year = 365;
constexpr std::array days_in_common_month{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int months_in_year = static_cast<int>(days_in_common_month.size());
constexpr int last_hour = 23;
constexpr int last_minute = 59;
constexpr int tm_base_year = 1900;

constexpr int leap_years_through(int year) { return year / 4 - year / 100 + year / 400; }

int days_in_month(int year, int month) {
    const int leap_day = month == february ? leap_years_through(year) - leap_years_through(year - 1) : 0;
    return days_in_common_month[static_cast<std::size_t>(month - 1)] + leap_day;
}

int days_before_year(int year) {
    return (year - first_year) * days_in_common_year + leap_years_through(year - 1) -
           leap_years_through(first_year - 1);
}

bool absent_or_within(std::optional<int> part, int low, int high) { return !part || (*part >= low && *part <= high); }

}  // namespace

bool val_date_check(const DateTime& date) {
    return absent_or_within(date.year, first_year, last_year) && absent_or_within(date.month, 1, months_in_year) &&
           absent_or_within(date.day, 1, days_in_month(date.year.value_or(some_leap_year), date.month.value_or(1))) &&
           absent_or_within(date.hour, 0, last_hour) && absent_or_within(date.minute, 0, last_minute) &&
           absent_or_within(date.second, 0, last_minute);
}

int val_date_to_day_number(const DateTime& date) {
    const int year = date.year ? *date.year : *val_date_now().year;
    const int month = date.month.value_or(1);
    const int day = date.day.value_or(1);
    if (!val_date_check({.year = year, .month = month, .day = day})) return -1;

    int number = days_before_year(year) + day;
    for (int earlier = 1; earlier < month; ++earlier) number += days_in_month(year, earlier);
    return number;
}

DateTime val_day_number_to_date(int day_number) {
    if (day_number < 1 || day_number > last_day_number) return {};

    int year = first_year + day_number / days_in_common_year;
    while (days_before_year(year) >= day_number) --year;
    int day = day_number - days_before_year(year);
    int month = 1;
    for (; day > days_in_month(year, month); ++month) day -= days_in_month(year, month);
    return {.year = year, .month = month, .day = day};
}

DateTime val_date_from_tm(const std::tm& time) {
    return {time.tm_year + tm_base_year, time.tm_mon + 1, time.tm_mday, time.tm_hour, time.tm_min, time.tm_sec};
}

DateTime val_date_now() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    return local ? val_date_from_tm(*local) : val_day_number_to_date(1);
}

}  // namespace kov
