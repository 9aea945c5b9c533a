// What may be typed into a field.
#pragma once

#include <string_view>

#include "objects/element_bits.h"

namespace kov {

struct field_rec;

// The character to store when the key is typed at the cursor of the current field, after the case edit; 0 when the
// field refuses it, which is explained by a message while the option CHAR_VAL_OPT is set. With `fresh` the present
// contents are about to be replaced. RARR asks whether a blank may be left at the cursor.
int val_check_char(int key, bool fresh);

// Where a character is to be typed into the current field: its text as it will stand then (mask literals included),
// the position, and whether the character is inserted there.
struct TypingPlace {
    std::string_view text;
    int position = 0;
    bool inserting = false;
};
// val_check_char at that place, which may differ from the field as it stands: a selection is still to be deleted.
int val_check_char_at(int key, bool fresh, const TypingPlace& place);

// The message that says why the field's filter refuses a whole text (without mask literals), or 0.
int val_filter_text(const field_rec& field, std::string_view text);

}  // namespace kov
