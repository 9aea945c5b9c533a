#include "fields/numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "objects/options.h"
#include "runtime/format.h"
#include "runtime/messages.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int significant_digits = std::numeric_limits<double>::digits10;
constexpr int most_places = 255;
constexpr int printf_default_places = 6;
constexpr double largest_exact_integer = 9007199254740992.0;
constexpr std::string_view decimal_digits = "0123456789";

constexpr int binary = 2;
constexpr int octal = 8;
constexpr int decimal = 10;
constexpr int hexadecimal = 16;

bool is_digit_of(char c, int base, int& value) {
    const char letter = to_lower(c);
    value = is_digit(c) ? c - '0' : letter >= 'a' && letter <= 'z' ? letter - 'a' + decimal : base;
    return value < base;
}

// Skips blanks, a sign and the blanks after it. True for a minus.
bool take_minus(std::string_view& text) {
    text = rt_skip_blanks(text);
    const bool minus = text.starts_with('-');
    if (minus || text.starts_with('+')) text = rt_skip_blanks(text.substr(1));
    return minus;
}

std::string_view take_digits(std::string_view& text) {
    const std::string_view digits = text.substr(0, text.find_first_not_of(decimal_digits));
    text.remove_prefix(digits.size());
    return digits;
}

int take_base_prefix(std::string_view& text) {
    if (text.size() < 2 || text[0] != '0') return decimal;
    const char letter = to_lower(text[1]);
    const int base = letter == 'x' ? hexadecimal : letter == 'b' ? binary : 0;
    if (int digit = 0; base != 0 && text.size() > 2 && is_digit_of(text[2], base, digit)) {
        text.remove_prefix(2);
        return base;
    }
    return is_digit(text[1]) && option(OCTAL_SUPPORT) == 1 ? octal : decimal;
}

std::optional<ScannedInteger> scan_integer(std::string_view& cursor, int base) {
    std::string_view rest = cursor;
    const bool minus = take_minus(rest);
    if (base == 0) base = take_base_prefix(rest);

    std::uint32_t value = 0;
    std::size_t count = 0;
    for (int digit = 0; count < rest.size() && is_digit_of(rest[count], base, digit); ++count) {
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
    }
    if (count == 0) return std::nullopt;
    cursor = rest.substr(count);
    return ScannedInteger{static_cast<std::int32_t>(minus ? 0u - value : value), base};
}

// The "e-5" at the start of the text, if there is one.
std::string_view take_exponent(std::string_view& text) {
    if (text.size() < 2 || to_lower(text[0]) != 'e') return {};
    std::string_view rest = text.substr(text[1] == '-' || text[1] == '+' ? 2 : 1);
    if (take_digits(rest).empty()) return {};
    const std::string_view exponent = text.substr(0, text.size() - rest.size());
    text = rest;
    return exponent;
}

void drop_leading_zeros(std::string& digits) { digits.erase(0, digits.find_first_not_of('0')); }

// Adds one to the last digit. True when the digits overflowed to all zeros.
bool increment(std::string& digits) {
    for (auto digit = digits.rbegin(); digit != digits.rend(); ++digit) {
        if (*digit != '9') {
            ++*digit;
            return false;
        }
        *digit = '0';
    }
    return true;
}

double cut_to_places(double value, int places) {
    Decimal digits = Decimal::of(value);
    digits.set_places(0, places, Decimal::Rounding::down);
    const std::string text = digits.text('.');
    std::string_view cursor = text;
    return val_scan_double(cursor);
}

}  // namespace

std::int32_t val_text_to_int(std::string_view& cursor, int base) {
    return scan_integer(cursor, base).value_or(ScannedInteger{}).value;
}

std::optional<ScannedInteger> val_text_to_int_checked(std::string_view& cursor) { return scan_integer(cursor, 0); }

double val_scan_double(std::string_view& cursor) {
    std::string_view rest = cursor;
    const bool minus = take_minus(rest);
    const std::string_view whole = take_digits(rest);
    std::string_view fraction;
    if (rest.starts_with(rt_decimal_char()) || rest.starts_with('.')) {
        rest.remove_prefix(1);
        fraction = take_digits(rest);
    }
    if (whole.empty() && fraction.empty()) return 0;
    const std::string_view exponent = take_exponent(rest);
    cursor = rest;

    std::string plain(whole);
    plain.append(".").append(fraction).append(exponent);
    double value = 0;
    if (std::from_chars(plain.data(), plain.data() + plain.size(), value).ec == std::errc::result_out_of_range) {
        const bool is_tiny = exponent.empty() ? whole.find_first_not_of('0') == whole.npos : exponent[1] == '-';
        value = is_tiny ? 0 : std::numeric_limits<double>::max();
    }
    return minus ? -value : value;
}

std::string val_double_to_text(double value, int places) {
    if (!std::isfinite(value)) return format_text("%f", value);
    const bool is_natural = places < 0 || places > most_places;
    if (is_natural && std::fabs(value) <= largest_exact_integer && value == std::trunc(value)) {
        return std::to_string(static_cast<long long>(value));
    }
    Decimal digits = Decimal::of(value);
    if (!is_natural) digits.set_places(places, places);
    return digits.text(rt_decimal_char());
}

std::string val_double_to_text(double value, std::string_view format) {
    std::string conversion(format);
    if (const std::size_t cutting = conversion.find("%t"); cutting != std::string::npos) {
        conversion.erase(cutting + 1, 1);
        const std::size_t point = conversion.find('.', cutting);
        const int places =
            point == std::string::npos ? printf_default_places : leading_integer(conversion.substr(point + 1));
        if (std::isfinite(value)) value = cut_to_places(value, std::clamp(places, 0, most_places));
    }

    std::string text = format_text(conversion, value);
    const auto point =
        std::adjacent_find(text.begin(), text.end(), [](char a, char b) { return is_digit(a) && b == '.'; });
    if (point != text.end()) point[1] = rt_decimal_char();
    return text;
}

Decimal Decimal::of(double value) {
    if (!std::isfinite(value) || value == 0) return {};

    char buffer[32];  // d.dddddddddddddde+xxx
    const char* end = std::to_chars(std::begin(buffer), std::end(buffer), std::fabs(value),
                                    std::chars_format::scientific, significant_digits - 1)
                          .ptr;
    const std::string_view scientific(buffer, static_cast<std::size_t>(end - buffer));
    const std::size_t exponent_at = scientific.find('e');
    std::string digits(scientific.substr(0, exponent_at));
    digits.erase(1, 1);

    const int whole_digits = leading_integer(scientific.substr(exponent_at + 1)) + 1;
    if (whole_digits < 0) digits.insert(0, static_cast<std::size_t>(-whole_digits), '0');
    const auto split = static_cast<std::size_t>(std::max(whole_digits, 0));
    if (digits.size() < split) digits.resize(split, '0');

    Decimal result{value < 0, digits.substr(0, split), digits.substr(split)};
    result.fraction.erase(result.fraction.find_last_not_of('0') + 1);
    return result;
}

std::optional<Decimal> Decimal::parse(std::string_view text, char point) {
    Decimal result;
    result.negative = take_minus(text);
    result.whole = take_digits(text);
    if (text.starts_with(point)) {
        text.remove_prefix(1);
        result.fraction = take_digits(text);
    }
    if ((result.whole.empty() && result.fraction.empty()) || !rt_skip_blanks(text).empty()) return std::nullopt;
    drop_leading_zeros(result.whole);
    return result;
}

void Decimal::set_places(int least, int most, Rounding rounding) {
    if (const auto kept = static_cast<std::size_t>(most); fraction.size() > kept) {
        const bool goes_up = rounding == Rounding::nearest
                                 ? fraction[kept] >= '5'
                                 : rounding == Rounding::up && fraction.find_first_not_of('0', kept) != fraction.npos;
        fraction.resize(kept);
        if (goes_up && increment(fraction) && increment(whole)) whole.insert(0, 1, '1');
    }
    const std::size_t needed = fraction.find_last_not_of('0') + 1;
    fraction.resize(std::max(needed, static_cast<std::size_t>(least)), '0');
}

bool Decimal::is_zero() const { return whole.empty() && fraction.find_first_not_of('0') == std::string::npos; }

std::string Decimal::text(char point) const {
    std::string result = negative && !is_zero() ? "-" : "";
    result += whole.empty() ? "0" : whole;
    if (!fraction.empty()) result.append(1, point).append(fraction);
    return result;
}

}  // namespace kov
