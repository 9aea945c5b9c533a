// Fields that hold more characters than they show. The exported functions are in <kov/cursor.h>.
#pragma once

namespace kov {

struct element_rec;
struct field_rec;

// True when the field has a shift record with a non-zero increment.
bool inp_is_shiftable(const field_rec& field);
// The offset of the first shown character; 0 for a field without a shift record.
int inp_shift_offset(const field_rec& field);
// The cursor's offset in the field's value: shift offset plus cursor offset.
int inp_value_offset(const field_rec& field);

// Stores a shift offset, clamped to the field's range, and announces it. Returns the distance shifted.
int inp_shift_to(element_rec& element, int offset);

// Shifts by whole increments until a position of the value is shown, and puts the cursor there.
void inp_set_cursor_offset(element_rec& element, int position);

// Shifts by one increment: LSHF and RARR show later text, RSHF and LARR earlier text. The arrows take the cursor
// along. False when nothing shifted.
bool inp_shift_key(element_rec& element, int key);
bool inp_shift_current_field(int key);

}  // namespace kov
