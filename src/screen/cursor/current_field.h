// Which element holds the cursor, and where in it the cursor stands. None of this runs application code; the
// exported sm_gofield and sm_off_gofield families are in <kov/cursor.h>.
#pragma once

namespace kov {

struct element_rec;
struct field_rec;
struct screen_rec;

// The one way to change a screen's current element (null: none). Keeps the current group, the grid's current row,
// the shown tab cards and the redraw marks in step.
void scr_set_current_field(screen_rec& screen, element_rec* element);

// The number of the field that covers a screen position, the current field first. Where none does, the complement
// (~) of the index of the first element after the position. 0 for a screen without fields.
int scr_field_at_position(const screen_rec& screen, int line, int column);

// Moves the bare cursor of the current screen; the field there, or none, becomes current. False outside the screen.
bool scr_move_cursor_to(int line, int column);

// Recomputes the cursor line and column from the current element if the cursor has moved.
void scr_update_cursor_position(screen_rec& screen);

// Shifts the field to its start (its end when right-justified) and puts its cursor offset there.
void inp_reset_cursor_offset(element_rec& element);

// sm_gofield and sm_o_gofield for records of the current screen; 0 or -1.
int inp_goto_element(const element_rec& element);
int inp_goto_field(const field_rec& field, int occurrence);

// inp_gofield_by_object_id, then sm_off_gofield on the field reached.
int inp_off_gofield_by_object_id(int object_id, int item, int occurrence, int offset);

}  // namespace kov
