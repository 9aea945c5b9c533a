// Whether a field or a box is hidden, and the cells a field covers.
#pragma once

namespace kov {

struct box_rec;
struct field_rec;
struct group_rec;

enum class ObjectState {
    shown = 0,
    hidden = 1,         // it cannot be entered, and keeps its room
    always_hidden = 2,  // it takes no room either
};

ObjectState scr_object_state(const field_rec& field);
ObjectState scr_object_state(const box_rec& box);

// Each answers the state before the call.
ObjectState scr_set_object_state_bits(field_rec& field, ObjectState state);
ObjectState scr_set_box_state_bits(box_rec& box, ObjectState state);

// The same for a field of the current screen, by numbers: any mode but 0, 1 and 2 only asks. -1 for a bad field.
int scr_field_state_bits(int field_number, int mode);

struct CellExtent {
    int first_line = 0;
    int first_column = 0;
    int last_line = 0;
    int last_column = 0;
};

// The rectangle around all elements, without borders and indicators.
CellExtent scr_object_extent(const field_rec& field);
CellExtent scr_object_extent(const group_rec& group);

}  // namespace kov
