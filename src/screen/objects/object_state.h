// Hiding and showing fields and boxes.
#pragma once

#include "objects/object.h"

namespace kov {

struct box_rec;
struct field_rec;

// Each answers the state before the call.
HiddenState scr_set_object_state_bits(field_rec& field, HiddenState state);
HiddenState scr_set_box_state_bits(box_rec& box, HiddenState state);

// The same for a field of the current screen, by numbers: any mode but 0, 1 and 2 only asks. -1 for a bad field.
int scr_field_state_bits(int field_number, int mode);

}  // namespace kov
