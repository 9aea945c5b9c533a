#include <utility>

#include "fields/numbers.h"
#include "kpl/calc/evaluation.h"
#include "kpl/calc/numerals.h"
#include "objects/options.h"
#include "runtime/messages.h"

namespace kov {
namespace {

using enum CalcType;

// Field text becomes an integer or a real, and a logical an integer.
bool to_number(calc_value_rec& value, bool promote = true) {
    if (value.type == field_text) {
        const bool digits_of_integer = std::exchange(value.digits_of_integer, false);
        if (!digits_of_integer) return read_as_number(value, promote);
        value.type = integer;
        return true;
    }
    if (value.type == logical) value.type = integer;
    return value.type == integer || value.type == real;
}

bool to_real(calc_value_rec& value) {
    if (!to_number(value)) return false;
    if (value.type == integer) value.real = value.integer;
    value.type = real;
    return true;
}

bool to_integer(calc_value_rec& value, bool promote) {
    if (!to_number(value, promote)) return false;
    const std::optional<std::int32_t> whole = value.type == real ? exact_integer(value.real) : value.integer;
    if (!whole) return false;
    value.integer = *whole;
    value.type = integer;
    return true;
}

bool to_logical(calc_value_rec& value) {
    if (to_number(value)) {
        value.integer = value.type == real ? value.real != 0 : value.integer != 0;
    } else if (value.type == field_text) {
        value.integer = msg_cached_letters().is_yes(value.text[0]);
    } else {
        return false;
    }
    value.type = logical;
    return true;
}

bool to_string(calc_value_rec& value) {
    calc_write_digits(value);
    if (value.type == real) {
        value.text = val_double_to_text(value.real, option(DECIMAL_PLACES));
    } else if (value.type == integer || value.type == logical) {
        value.text = std::string_view(IntegerText(value.integer));
    } else if (value.type != field_text) {
        return false;
    }
    value.type = string;
    return true;
}

}  // namespace

void calc_value_rec::become_digits_of(std::int32_t value) {
    type = field_text;
    integer = value;
    digits_of_integer = value >= -max_plain_integer && value <= max_plain_integer;
    if (digits_of_integer) {
        text.clear();
    } else {
        text = std::string_view(IntegerText(value));
    }
}

void calc_write_digits(calc_value_rec& value) {
    if (!std::exchange(value.digits_of_integer, false)) return;
    value.text = std::string_view(IntegerText(value.integer));
}

int calc_convert(calc_value_rec& value, CalcTypes wanted) {
    if (wanted.has(value.type)) return 0;
    if (value.type == none) return SM_ORAND;
    if (wanted.has(string)) return to_string(value) ? 0 : SM_SYNTAX;

    bool converted = false;
    if (wanted.has_all({integer, real})) {
        converted = to_number(value);
    } else if (wanted.has(integer)) {
        converted = to_integer(value, !wanted.has(unpromoted));
    } else if (wanted.has(real)) {
        converted = to_real(value);
    } else if (wanted.has(logical)) {
        converted = to_logical(value);
    } else {
        return SM_FNUM;
    }
    return converted ? 0 : SM_MISMATCH;
}

}  // namespace kov
