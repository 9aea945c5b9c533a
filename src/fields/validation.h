// Validation. A failure is shown to the user, leaves the text as it was typed and puts the cursor on the offending
// occurrence. Application code runs, so the screen may be gone afterwards. Reasons are K_NORMAL, K_SVAL and so on.
#pragma once

#include "fields/reference.h"

namespace kov {

struct box_rec;

inline constexpr int validation_failed = -1;
inline constexpr int validation_no_target = -2;

// An occurrence (0: the one shown) of a field of the current screen. The edits are skipped once the occurrence is
// validated; its validation function always runs. 0, validation_failed or validation_no_target.
int val_validate_field(int field_number, int occurrence, int reason);
// The same for a field of any screen.
int val_validate_ref(const reference_rec& reference, int reason);

// The occurrence under the cursor; then, for a selection, its group. 0 when valid.
int val_current_occurrence(int reason);

// Runs the group's validation function. 0 or validation_failed.
int val_group_validate(int group_number, int reason);
// Runs the validation function of the grid that holds the field, for the row of its element. 0 or validation_failed.
int val_grid_member(int field_number, int reason);
int val_grid_row(box_rec& grid, int row, int reason);

// Every field that is not exempt, with its scrolled-off occurrences, then the groups and grids. 0 or validation_failed.
int val_screen(int reason);
// The same for what one object of any screen is or holds.
int val_object(object_rec& object, int reason);

}  // namespace kov
