// Numbers as calc reads and writes them. It knows no exponents.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>

#include "kpl/calc/value.h"
#include "runtime/text.h"

namespace kov {

// A decimal number with more is a real.
inline constexpr std::size_t max_integer_digits = 9;
inline constexpr std::int32_t max_plain_integer = 999'999'999;  // the largest of max_integer_digits

// Takes the integer or real literal at the cursor, which stands on a digit or on a decimal point before one.
calc_value_rec scan_number_literal(std::string_view& cursor);

// The value of up to nine digits without sign or prefix, which most numbers in variables are; nothing for the rest.
inline std::optional<std::int32_t> plain_integer(std::string_view text) {
    if (text.empty() || text.size() > max_integer_digits || (text.front() == '0' && text.size() > 1))
        return std::nullopt;
    std::int32_t value = 0;
    for (const char c : text) {
        if (!is_digit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

// Turns field text into the integer or real that it holds; blank text is 0. False, changing nothing, for any other
// text. Without `promote`, ten digits or more stay an integer, which wraps.
bool read_as_number(calc_value_rec& value, bool promote = true);

// calc_is_number_text for a value of field text, which is a real when it has an amount format.
CalcType kind_of_field_text(const calc_value_rec& value);

// The value of a real without a fraction that fits 32 bits.
inline std::optional<std::int32_t> exact_integer(double real) {
    constexpr double limit = std::numeric_limits<std::int32_t>::max();
    if (!(real >= -limit && real <= limit)) return std::nullopt;
    const auto integer = static_cast<std::int32_t>(real);
    return integer == real ? std::optional(integer) : std::nullopt;
}

inline bool exact_integer(double real, std::int32_t& integer) {
    constexpr double limit = std::numeric_limits<std::int32_t>::max();
    if (!(real >= -limit && real <= limit)) return false;
    integer = static_cast<std::int32_t>(real);
    return integer == real;
}

// The decimal digits of an integer.
class IntegerText {
public:
    explicit IntegerText(std::int32_t value);
    operator std::string_view() const { return {digits_.data(), size_}; }

private:
    std::array<char, sizeof "-2147483648"> digits_;
    std::size_t size_;
};

}  // namespace kov
