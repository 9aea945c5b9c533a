// Changing the text of the current field at its cursor. There must be a current element.
#pragma once

#include "screen/input/key_result.h"

namespace kov {

struct element_rec;

// Types a character. The key may be replaced when the field fills and is left.
KeyResult inp_enter_character(int& key);
// BKSP or DELE.
KeyResult inp_delete_character(int& key);

enum class SelectionDeletion { no_selection, only_literals, deleted };

// Deletes what the presentation interface shows as selected in the element.
SelectionDeletion inp_delete_selection(element_rec& element);

// The position itself, or the edge of the data when it lies in the blanks beyond.
int inp_data_end_position(const element_rec& element, int position);
void inp_cursor_to_data_end();

}  // namespace kov
