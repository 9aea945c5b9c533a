#pragma once

namespace kov {

struct element_rec;

// Runs the exit processing that must precede a move of the cursor to `target` (null: to no field): field validation
// and exit, then grid row, group, grid and tab cards as far as they are being left. `reason` is K_NORMAL, K_ARROW...
// Returns 0 to go on, or the answer of the step that refused. Hooks run: the screen may be gone afterwards.
int inp_leave_field(int reason, bool validate, element_rec* target);

}  // namespace kov
