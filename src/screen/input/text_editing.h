// Changing the text of the current field at its cursor. There must be a current element.
#pragma once

#include <optional>
#include <string_view>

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

// A paste into the current element is its characters typed one after the other, after the selection that it
// replaces has been deleted. A paste of which the field takes none loses the selection for nothing: each character is
// judged as it would be typed in place of the selection, and the refusal of the first is answered when none is taken
// (the character check has explained it where it explains refusals). Blanks count only in a paste of blanks alone.
// Nothing where some character is taken, or where no selection stands to be lost.
std::optional<KeyResult> inp_paste_refusal(element_rec& element, std::string_view characters);

// A key typed over a selection that runs over several occurrences of an array replaces it from where it begins, in
// the element that shows its first occurrence, whose text then ends there (`from`, in the text as the interface shows
// it): how the field answers the key there when it refuses it (the character check has explained a refusal of its
// own), or nothing when it takes it.
std::optional<KeyResult> inp_key_refusal_from(element_rec& element, int from, int key);

// The position itself, or the edge of the data when it lies in the blanks beyond.
int inp_data_end_position(const element_rec& element, int position);
void inp_cursor_to_data_end();

}  // namespace kov
