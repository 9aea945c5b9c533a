// Operations on a field's text that the editing keys and the cursor moves share.
#pragma once

namespace kov {

struct element_rec;
struct reference_rec;

bool inp_is_punctuation(int character);

// Whether punctuation keeps its place in the element while the text around it moves.
bool inp_field_punct_is_separator(const element_rec& element);

// The first and the last column of the element that accept typing.
int inp_field_first_char(const element_rec& element);
int inp_field_last_char(const element_rec& element);

// Deletes the character at the field's cursor. 0, or -1 when the edit mask refuses what would be left.
int inp_delete_at_cursor(element_rec& element);

// Opens a blank at the field's cursor. -1 when there is no room or the edit mask refuses the result. Otherwise, with
// `store`, the occurrence is changed and the result is 1; without, it is 0.
int inp_open_at_cursor(const reference_rec& reference, bool store);

}  // namespace kov
