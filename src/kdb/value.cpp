#include "kdb/value.h"

#include <charconv>
#include <cmath>
#include <ctime>
#include <limits>
#include <optional>

#include "kdb/failure.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace kov::kdb {
namespace {

// Every year has a 29 February, and stored files may rely on it.
constexpr int month_lengths[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
// What follows each of the first five numbers; a blank stands for any white space, or none.
constexpr std::string_view datetime_layouts[] = {"// ..", "// ::", "     "};
constexpr double last_second = 32503680000;  // the year 3000, where the calendar of Windows ends

std::optional<int> scan_digits(std::string_view& text, size_t width) {
    text = rt_skip_blanks(text);
    const size_t sign = text.starts_with('-') || text.starts_with('+');
    size_t length = sign;
    while (length < width && length < text.size() && is_digit(text[length])) ++length;
    if (length == sign) return std::nullopt;
    const int number = leading_integer(text.substr(0, length));
    text.remove_prefix(length);
    return number;
}

std::optional<DateTime> scan_datetime(std::string_view text, std::string_view layout) {
    DateTime date;
    size_t index = 0;
    for (int32_t* const part : {&date.year, &date.month, &date.day, &date.hour, &date.minute, &date.second}) {
        if (index > 0 && layout[index - 1] != ' ') {
            if (!text.starts_with(layout[index - 1])) return std::nullopt;
            text.remove_prefix(1);
        }
        const std::optional<int> number = scan_digits(text, index++ == 0 ? 4 : 2);
        if (!number) return std::nullopt;
        *part = *number;
    }
    date.year -= base_year;
    return date;
}

double seconds_of(const DateTime& date) {
    std::tm local{};
    local.tm_year = date.year;
    local.tm_mon = date.month - 1;
    local.tm_mday = date.day;
    local.tm_hour = date.hour;
    local.tm_min = date.minute;
    local.tm_sec = date.second;
    local.tm_isdst = -1;
    const std::time_t seconds = std::mktime(&local);
    require(seconds >= 0, kdb_bad_datetime);
    return static_cast<double>(seconds);
}

DateTime date_of(double seconds) {
    require(seconds >= 0 && seconds < last_second &&
                seconds <= static_cast<double>(std::numeric_limits<std::time_t>::max()),
            kdb_bad_datetime);
    const auto whole = static_cast<std::time_t>(seconds);
    const std::tm* const local = std::localtime(&whole);
    require(local != nullptr, kdb_bad_datetime);
    return {local->tm_year, local->tm_mon + 1, local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec};
}

// How many characters of the number at the start of a text were read; nothing when there is none.
std::optional<size_t> number_length(std::string_view text, double& number) {
    const std::string_view digits = text.substr(text.starts_with('-'));
    if (digits.empty() || !(is_digit(digits.front()) || digits.front() == '.')) return std::nullopt;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error == std::errc::invalid_argument) return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        const std::string_view read(digits.data(), end);
        const size_t exponent = read.find_first_of("eE");
        const bool is_tiny =
            exponent == std::string_view::npos ? read[read.find_first_not_of('0')] == '.' : read[exponent + 1] == '-';
        number = std::copysign(is_tiny ? 0 : HUGE_VAL, text.starts_with('-') ? -1 : 1);
    }
    return static_cast<size_t>(end - text.data());
}

// Whether a text is read as a number for `target` to its end, without the warning of a text that is no number.
bool is_whole_number(std::string_view text, Type target) {
    double unused = 0;
    if (is_integer(target) && text.starts_with('.')) return false;
    return number_length(text, unused) == text.size();
}

double number_of(const Value& value, Type target) {
    if (is_integer(value.type)) return value.integer;
    if (is_real(value.type)) return value.real;
    if (value.type == Type::datetime) return seconds_of(value.date);
    // Blanks before a number are no part of it, as in a row.
    const std::string_view text = rt_skip_blanks(value.text);
    double number = 0;
    if ((is_integer(target) && text.starts_with('.')) || !scan_number(text, number)) kdb_warning = kdb_type_mismatch;
    return number;
}

int32_t truncated(double number) {
    number = std::trunc(number);
    require(number >= INT32_MIN && number <= INT32_MAX, kdb_out_of_range);
    return static_cast<int32_t>(number);
}

double narrowed(double number) {
    return std::abs(number) > std::numeric_limits<float>::max() ? std::copysign(HUGE_VAL, number)
                                                                : static_cast<float>(number);
}

std::string text_of(const Value& value) {
    if (is_integer(value.type)) return std::to_string(value.integer);
    if (const DateTime& date = value.date; value.type == Type::datetime) {
        return format_text("%04d/%02d/%02d %02d:%02d:%02d", int64_t{date.year} + base_year, date.month, date.day,
                           date.hour, date.minute, date.second);
    }
    constexpr int decimals = 6;
    char digits[std::numeric_limits<double>::max_exponent10 + decimals + 4];
    return {digits, std::to_chars(digits, std::end(digits), value.real, std::chars_format::fixed, decimals).ptr};
}

}  // namespace

int natural_length(Type type) {
    switch (type) {
        case Type::smallint:
        case Type::integer: return sizeof(int32_t);
        case Type::real: return sizeof(float);
        case Type::double_real: return sizeof(double);
        case Type::datetime: return sizeof(kdb_calendar_rec);
        default: return 0;
    }
}

bool scan_number(std::string_view text, double& number) {
    return number_length(rt_skip_blanks(text), number).has_value();
}

DateTime kdb_parse_datetime(std::string_view text) {
    for (const std::string_view layout : datetime_layouts) {
        const std::optional<DateTime> date = scan_datetime(text, layout);
        if (!date) continue;
        require(date->month >= 1 && date->month <= std::ssize(month_lengths), kdb_bad_datetime);
        require(date->day >= 1 && date->day <= month_lengths[date->month - 1], kdb_bad_datetime);
        return *date;
    }
    fail(kdb_bad_datetime);
}

Value kdb_value_convert(const Value& value, Type type, std::string& buffer) {
    if (value.type == type || value.is_null()) return value;
    switch (type) {
        case Type::smallint:
        case Type::integer: return Value::of_integer(truncated(number_of(value, type)), type);
        case Type::real: return Value::of_real(narrowed(number_of(value, type)), type);
        case Type::double_real: return Value::of_real(number_of(value, type));
        case Type::datetime:
            return Value::of_date(value.type == Type::text ? kdb_parse_datetime(value.text)
                                                           : date_of(number_of(value, type)));
        case Type::text: return Value::of_text(buffer = text_of(value));
        default: fail(kdb_type_mismatch);
    }
}

Value convert_for(const kdb_column_rec& column, const Value& value, std::string& buffer) {
    Value converted = kdb_value_convert(value, column.type, buffer);
    converted.text = converted.text.substr(0, static_cast<size_t>(column.length));
    return converted;
}

Value kdb_stored_form(const kdb_column_rec& column, const Value& value, std::string& buffer) {
    if (value.type != Type::text || !(is_integer(column.type) || is_real(column.type)))
        return convert_for(column, value, buffer);
    const std::string_view text = trim(value.text);
    if (text.empty()) return convert_for(column, value, buffer);
    require(is_whole_number(text, column.type), kdb_type_mismatch);
    return convert_for(column, Value::of_text(text), buffer);
}

Type kdb_common_type(Type a, Type b) {
    // A side without a type yet takes the other's.
    if (a == Type::none) return is_value_type(b) ? b : Type::none;
    if (b == Type::none) return is_value_type(a) ? a : Type::none;
    if (!is_value_type(a) || !is_value_type(b)) return Type::none;
    if (a != Type::datetime && b != Type::datetime)
        return is_integer(a) && is_integer(b) ? Type::integer : Type::double_real;
    return a == b || a == Type::text || b == Type::text ? Type::datetime : Type::none;
}

}  // namespace kov::kdb
