// The edit commands. None changes a field itself: each queues the keys that would, so that masks, validation and
// hooks work as for typing. The element is one of the current screen.
#pragma once

#include "px/opcodes.h"

namespace kov {

enum class PasteSource { clipboard, drop };

// Deletes the selection, and then types `key` unless that is 0 or a deleting key. Answers as PX_EV_EDIT_DELETE.
int px_edit_delete(element_rec& element, int key);
// These answer 0, px_no_selection, px_no_window or px_system_failure.
int px_edit_cut(element_rec& element);
int px_edit_copy(element_rec& element);
int px_edit_paste(element_rec& element, PasteSource source);
int px_edit_clear(element_rec& element);
int px_edit_clear_selection(element_rec& element);
int px_edit_select_all_move(element_rec& element);
// Selects the data without moving the cursor, and tells what that was.
int px_edit_select_all(element_rec& element, SelectionRequest& selection);

bool px_edit_has_selection(element_rec& element);
// The length of a selection within one occurrence, else 0. Asked as a key is typed into the field, it first selects
// a fresh field that the caret has still to come to, as the caret would (px_caret_select_ahead).
int px_edit_selection_length(element_rec& element, int& start);

// An empty request for the window that shows the element; its `field` is null when there is none.
SelectionRequest px_edit_request(element_rec& element, bool from_caret);
// Fills in the window's selection and answers whether there is one.
bool px_edit_query(SelectionRequest& selection);

// Whether the key was consumed: one that extends or collapses the selection; one that moves in a word-wrapped text.
bool px_edit_select_key(int key, element_rec& element);
bool px_edit_wrap_key(int key, element_rec& element);

}  // namespace kov
