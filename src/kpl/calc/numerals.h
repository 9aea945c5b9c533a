// Numbers as calc reads and writes them. It knows no exponents.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "kpl/calc/value.h"

namespace kov {

// Takes the integer or real literal at the cursor, which stands on a digit or on a decimal point before one.
calc_value_rec scan_number_literal(std::string_view& cursor);

// The value of up to nine digits without sign or prefix, which most numbers in variables are; nothing for the rest.
std::optional<std::int32_t> plain_integer(std::string_view text);

// Turns field text into the integer or real that it holds; blank text is 0. False, changing nothing, for any other
// text. Without `promote`, ten digits or more stay an integer, which wraps.
bool read_as_number(calc_value_rec& value, bool promote = true);

// calc_is_number_text for a value of field text, which is a real when it has an amount format.
CalcType kind_of_field_text(const calc_value_rec& value);

// The value of a real without a fraction that fits 32 bits.
std::optional<std::int32_t> exact_integer(double real);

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
