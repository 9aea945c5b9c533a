// The marks and bars that show that a field holds more than can be seen.
#pragma once

namespace kov {

struct element_rec;
struct field_rec;

// Marks the element for redisplay and brings the scroll indicators of its array, and of the arrays that scroll with it,
// up to date.
void fld_mark_redisplay(element_rec& element);

void fld_update_shift_indicators(field_rec& field);

}  // namespace kov
