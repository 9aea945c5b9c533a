#pragma once

namespace kov {

struct field_rec;
struct px_form_rec;

// Moves every window of the form to the place that its record holds, and stores that with its object, so that the
// property system and the next layout see it. px_no_object for a form without a window or a screen.
int px_form_reposition(px_form_rec& form);

// Gives the arrays that scroll with the field one pitch, so that their rows line up.
void px_array_align_spacing(field_rec& field);

}  // namespace kov
