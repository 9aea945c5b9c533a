// Typing into the current field.
#pragma once

#include "screen/input/key_result.h"

namespace kov {

struct element_rec;

KeyResult inp_text_field_key(int& key);
KeyResult inp_wordwrap_field_key(int& key);

// Leaves the current field forward as `key` would; an `automatic` move validates the occurrence first.
KeyResult inp_field_forward(int& key, bool automatic);

// Puts the cursor on a position of the field's value, shifting by whole increments until it is shown.
void inp_set_cursor_offset(element_rec& element, int position);
// The position itself, or the edge of the data when it lies in the blanks beyond.
int inp_data_end_position(const element_rec& element, int position);
void inp_cursor_to_data_end();

}  // namespace kov
