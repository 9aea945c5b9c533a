#include "kpl/calc/numerals.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <string>

#include "fields/amounts.h"
#include "fields/numbers.h"
#include "runtime/messages.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::size_t npos = std::string_view::npos;

struct Numeral {
    bool is_long() const {
        return whole.size() - std::min(whole.find_first_not_of('0'), whole.size()) > max_integer_digits;
    }
    std::int32_t integer() const { return static_cast<std::int32_t>(negative ? 0U - magnitude : magnitude); }
    double real() const {
        const std::string text = std::string(negative ? "-0" : "0").append(whole).append(".").append(fraction);
        std::string_view cursor = text;
        return val_scan_double(cursor);
    }

    bool negative = false;
    std::uint32_t magnitude = 0;
    std::string_view whole;  // the digits of a decimal number; empty in another base
    bool has_point = false;
    std::string_view fraction;
};

std::optional<Numeral> scan_unsigned(std::string_view& cursor) {
    Numeral numeral;
    if (!cursor.empty() && is_digit(cursor.front())) {
        const std::string_view start = cursor;
        const std::optional<ScannedInteger> integer = val_text_to_int_checked(cursor);
        if (!integer) return std::nullopt;
        numeral.magnitude = static_cast<std::uint32_t>(integer->value);
        if (integer->base != 10) return numeral;
        numeral.whole = start.substr(0, start.size() - cursor.size());
    }
    if (!cursor.empty() && calc_is_decimal_point(cursor.front())) {
        numeral.has_point = true;
        numeral.fraction = {cursor.begin() + 1, std::find_if_not(cursor.begin() + 1, cursor.end(), is_digit)};
        cursor.remove_prefix(1 + numeral.fraction.size());
    }
    if (numeral.whole.empty() && numeral.fraction.empty()) return std::nullopt;
    return numeral;
}

// The number that is the whole text, apart from blanks.
std::optional<Numeral> parse_numeral(std::string_view text) {
    text = trim(text);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text = rt_skip_blanks(text.substr(1));
    std::optional<Numeral> numeral = scan_unsigned(text);
    if (!numeral || !text.empty()) return std::nullopt;
    numeral->negative = negative;
    return numeral;
}

bool become_integer(calc_value_rec& value, std::int32_t integer) {
    value.type = CalcType::integer;
    value.integer = integer;
    return true;
}

}  // namespace

bool calc_is_decimal_point(char c) {
    return c == '.' || c == rt_decimal_char() || (is_punctuation(c) && c == *std::localeconv()->decimal_point);
}

CalcType calc_is_number_text(std::string_view text) {
    if (plain_integer(text)) return CalcType::integer;
    const std::optional<Numeral> numeral = parse_numeral(text);
    if (!numeral) return CalcType::field_text;
    return numeral->is_long() || !numeral->fraction.empty() ? CalcType::real : CalcType::integer;
}

CalcType kind_of_field_text(const calc_value_rec& value) {
    if (value.amount_format) return CalcType::real;
    return value.digits_of_integer ? CalcType::integer : calc_is_number_text(value.text);
}

calc_value_rec scan_number_literal(std::string_view& cursor) {
    const Numeral numeral = scan_unsigned(cursor).value_or(Numeral());
    const bool is_real = numeral.has_point || numeral.whole.size() > max_integer_digits;
    return is_real ? calc_value_rec::of_real(numeral.real()) : calc_value_rec::of_integer(numeral.integer());
}

bool read_as_number(calc_value_rec& value, bool promote) {
    if (const std::optional<std::int32_t> plain = plain_integer(value.text)) return become_integer(value, *plain);

    const std::string text = value.amount_format ? val_strip_amount(value.text, *value.amount_format) : value.text;
    if (trim(text).empty()) return become_integer(value, 0);
    const std::optional<Numeral> numeral = parse_numeral(text);
    if (!numeral) return false;
    if (numeral->fraction.find_first_not_of('0') == npos && !(promote && numeral->is_long())) {
        return become_integer(value, numeral->integer());
    }
    value.type = CalcType::real;
    value.real = numeral->real();
    return true;
}

IntegerText::IntegerText(std::int32_t value) {
    size_ = static_cast<std::size_t>(std::to_chars(digits_.begin(), digits_.end(), value).ptr - digits_.data());
}

}  // namespace kov
