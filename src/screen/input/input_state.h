// What the input loop shares with the key handlers, the mouse and the entry and exit processing.
#pragma once

#include "objects/element_bits.h"

namespace kov {

struct element_rec;

// The last key read by the input loop, after translation.
extern int inp_last_key;
// Why the cursor is moving (K_NORMAL, K_BACKTAB...), as handed to entry and exit functions.
extern int inp_move_reason;
// The protection bits (EPROTECT...) of the entered occurrence.
extern int inp_occurrence_flags;
bool inp_entered_is_protected(Flags<Protection> any);
// While false, entering a menu field in menu mode opens its submenu.
extern bool inp_submenu_latch;

// True from the entry of a field until its first edit or cursor move.
extern bool inp_field_entry_state;
void inp_begin_field_entry_state();
// Also marks the current element for redisplay, since a fresh field may be shown selected.
void inp_end_field_entry_state();
// Whether the element is the current text field and typing would replace all its contents.
bool inp_field_entry_check(element_rec& element);

}  // namespace kov
