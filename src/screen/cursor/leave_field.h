#pragma once

namespace kov {

struct element_rec;
struct EnteredState;

// What a screen records as entered once the cursor has settled on the element (null: on no field).
EnteredState inp_target_position(const element_rec* element);

// Whether a move from the entered field to `target` only changes lines within one word-wrapped field, which runs no
// exit or entry processing.
bool inp_stays_in_wrapped_field(const element_rec& target);

// Runs the exit functions of the current screen's entered tab cards that do not hold `target` as well. 0 to go on.
int inp_leave_cards(const EnteredState& target, int reason);

// Runs the exit processing that must precede a move of the cursor to `target` (null: to no field): field validation
// and exit, then grid row, group, grid and tab cards as far as they are being left. `reason` is K_NORMAL, K_ARROW...
// Returns 0 to go on, or the answer of the step that refused. Hooks run: the screen may be gone afterwards.
int inp_leave_field(int reason, bool validate, element_rec* target);

}  // namespace kov
