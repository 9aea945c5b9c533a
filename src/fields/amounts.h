// Amount formats. docs/field-edits.md describes their text.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fields/numbers.h"

namespace kov {

struct reference_rec;

struct AmountEdit {
    std::string prefix;  // the currency symbol, on either side
    std::string suffix;
    char separator = 0;  // between thousands
    char decimal = '.';
    int least_places = 2;
    int most_places = 2;
    char fill = 0;  // takes the place of the padding blanks
    Decimal::Rounding rounding = Decimal::Rounding::nearest;
    bool blank_if_zero = false;
    bool zero_if_blank = false;
};

// Any text is some format.
AmountEdit val_amount_edit_parse(std::string_view format);

// `width` is what the fill character fills up to.
std::string val_format_amount(Decimal value, const AmountEdit& edit, int width = 0);
// The number in a text that was formatted or typed for the edit; nothing when it holds anything else.
std::optional<Decimal> val_read_amount(std::string_view text, const AmountEdit& edit);

// Leaves only a leading minus sign, digits and one decimal character (the application's); empty when there is no digit.
// The result is safe to put into SQL. `format` may be empty.
std::string val_strip_amount(std::string_view text, std::string_view format);
// The same by the target's amount format, for its own text or for the given one.
std::string val_strip_amount_ref(const reference_rec& reference);
std::string val_strip_amount_ref(const reference_rec& reference, std::string_view text);

// The format's own decimal character, or the application's when `format` is empty.
char val_decimal_char(std::string_view format = {});

}  // namespace kov
