// The value of an expression or the result of a procedure.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "kpl/calc/reference.h"
#include "runtime/flags.h"

namespace kov {

// A value has one type; a request is a set of them.
enum class CalcType : std::uint16_t {
    none = 0,
    field_text = 0x1,  // read from a field or variable: a number or a string, as its use decides
    real = 0x2,
    logical = 0x4,
    string = 0x8,
    integer = 0x10,
    reference = 0x20,    // not read yet
    com_object = 0x40,   // @obj(id) of a COM object or a control
    java_object = 0x80,  // @obj(id) of a Java object
    unpromoted = 0x100,  // in a request: a long run of digits stays an integer, and wraps
};
using CalcTypes = Flags<CalcType>;

constexpr CalcTypes any_scalar = {CalcType::field_text, CalcType::real, CalcType::logical, CalcType::string,
                                  CalcType::integer};

struct calc_value_rec {
    static calc_value_rec of_integer(std::int32_t value) { return {.type = CalcType::integer, .integer = value}; }
    static calc_value_rec of_real(double value) { return {.type = CalcType::real, .real = value}; }
    static calc_value_rec of_string(std::string value) { return {.type = CalcType::string, .text = std::move(value)}; }

    bool is_text() const { return type == CalcType::string || type == CalcType::field_text; }
    // Becomes what {.type = number_type, .integer = whole, .real = fraction} is, without building it.
    void become_number(CalcType number_type, std::int32_t whole, double fraction) {
        if (!text.empty() || amount_format || reference) {
            *this = {.type = number_type, .integer = whole, .real = fraction};
            return;
        }
        type = number_type;
        byte_array = false;
        digits_of_integer = false;
        integer = whole;
        real = fraction;
    }
    // Field text of the digits of `value`, as a procedure's integer result is passed on. Up to nine digits are kept
    // as the number alone.
    void become_digits_of(std::int32_t value);

    CalcType type = CalcType::none;
    bool byte_array = false;  // a string made by @bytearray
    // The field text is the digits of `integer`, which it reads as, and `text` is empty: calc_write_digits writes
    // them. Only become_digits_of sets it; reading a reference and every conversion of field text drop it.
    bool digits_of_integer = false;
    std::int32_t integer = 0;  // also a logical (0 or 1) and an object's id
    double real = 0;
    std::string text{};
    // The amount edit of the field that the text came from; such a text is a real once its formatting is stripped.
    std::shared_ptr<const std::string> amount_format{};
    std::shared_ptr<calc_ref_rec> reference{};
};

// What a text holds: CalcType::integer, CalcType::real (a fraction, or more than nine digits), or
// CalcType::field_text when it is blank or no number.
CalcType calc_is_number_text(std::string_view text);

// True for the configured decimal character, the locale's and '.'.
bool calc_is_decimal_point(char c);

}  // namespace kov
