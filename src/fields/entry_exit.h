// Entry and exit processing of fields, groups, grids and grid rows on the current screen. Each keeps its part of
// `screen_rec::entered`, and answers 0 to go on, or a negative number when validation refused or the application's
// function closed or covered the screen. Entering takes its place from the cursor.
#pragma once

namespace kov {

struct element_rec;

int val_field_entry();
// Leaves the entered field, after validating it if asked. The reason may carry K_EXPOSE.
int val_current_field(int reason, bool validate);

int val_group_entry(int reason);
// Validating the group first is left to scr_group_exit.
int val_group_exit(int reason);

int val_grid_entry(int reason);
int val_grid_row_entry(int reason);
int val_grid_row_exit(int reason, bool validate);
int val_grid_exit(int reason, bool validate);

// Gives the default-button mark to a push button that the cursor has entered. Field entry does this by itself.
void fld_push_button_focus(element_rec& element);

}  // namespace kov
