// Which element holds the cursor, and where in it the cursor stands. None of this runs application code; the
// exported sm_gofield and sm_off_gofield families are in <kov/cursor.h>.
#pragma once

#include <cstdint>

namespace kov {

struct element_rec;
struct field_rec;
struct screen_rec;

// The current element of the current screen; null when either is missing.
element_rec* scr_current_element();

// Remembers where the cursor is, so that it can be found again after application code has run.
class CursorWatch {
public:
    CursorWatch();

    // The screen, while it is still the current one; else null.
    screen_rec* screen() const;
    // The element, while the cursor is still on it; else null.
    element_rec* element() const;

private:
    int32_t handle_;
    int field_number_;
};

// The screen column of a character of the element's shown part, and the reverse. They allow for grids, whose
// members all record the grid's first column.
int inp_column_of_offset(const element_rec& element, int offset);
int inp_offset_of_column(const element_rec& element, int column);

// The one way to change a screen's current element (null: none). Keeps the current group, the grid's current row,
// the shown tab cards and the redraw marks in step.
void scr_set_current_field(screen_rec& screen, element_rec* element);
// The same, marking the old and the new element for redisplay.
void scr_make_current(screen_rec& screen, element_rec* element);

// The index in the element table of the first element on or below a line.
int scr_first_index_on_line(const screen_rec& screen, int line);

// The number of the field that covers a screen position, the current field first. Where none does, the complement
// (~) of the index of the first element after the position. 0 for a screen without fields.
int scr_field_at_position(const screen_rec& screen, int line, int column);

// Moves the bare cursor of the current screen; the field there, or none, becomes current. False outside the screen.
bool scr_move_cursor_to(int line, int column);

// Recomputes the cursor line and column from the current element if the cursor has moved.
void scr_update_cursor_position(screen_rec& screen);

// Where the cursor stands on a radio button or check box: between the brackets in front of the text.
inline constexpr int button_mark_offset = 1;

// Puts the cursor on a column of the field's shown part.
void inp_store_cursor_offset(field_rec& field, int offset);
// Shifts the field to its start (its end when right-justified) and puts its cursor offset there.
void inp_reset_cursor_offset(element_rec& element);

// sm_gofield and sm_o_gofield for records of the current screen; 0 or -1.
int inp_goto_element(const element_rec& element);
int inp_goto_field(const field_rec& field, int occurrence);

// sm_o_gofield of a field or group of the current screen. `item` counts what the id addresses, and serves when
// `occurrence` is 0; without either, a group gives its selected member.
int inp_gofield_by_object_id(int object_id, int item, int occurrence);
// inp_gofield_by_object_id, then sm_off_gofield on the field reached.
int inp_off_gofield_by_object_id(int object_id, int item, int occurrence, int offset);

}  // namespace kov
