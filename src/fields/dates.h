// Dates and times of the Gregorian calendar from 1753 to 9999. docs/field-edits.md describes the formats.
#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <string_view>

namespace kov {

inline constexpr int last_day_number = 3012154;  // 31 December 9999; day 1 is 1 January 1753

// A part that a text did not give is absent. Comparing orders by time, with absent parts first.
struct DateTime {
    auto operator<=>(const DateTime&) const = default;

    std::optional<int> year{};   // in full
    std::optional<int> month{};  // from 1
    std::optional<int> day{};    // of the month
    std::optional<int> hour{};   // 0 to 23
    std::optional<int> minute{};
    std::optional<int> second{};
};

// Nothing when the text does not fit the format or names no real date or time.
std::optional<DateTime> val_date_parse(std::string_view format, std::string_view text);
// Whether the parts that are present can belong to one real date and time.
bool val_date_check(const DateTime& date);

// An absent day or month is the first, an absent year the present one. -1 for an impossible date.
int val_date_to_day_number(const DateTime& date);
// The time is absent, and so is the date of a number outside the calendar.
DateTime val_day_number_to_date(int day_number);

// Absent parts are taken as for the day number, and times as 0. A value with no part at all gives an empty text.
std::string val_date_format(std::string_view format, const DateTime& date);

DateTime val_date_from_tm(const std::tm& time);
// By the local clock.
DateTime val_date_now();

}  // namespace kov
