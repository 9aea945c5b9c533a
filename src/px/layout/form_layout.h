// A screen is designed in character cells and shown in pixels. The layout finds the pixel rectangles of its objects
// when the form is first shown and whenever something has changed its size, and sizes the window to match.
#pragma once

namespace kov {

struct px_form_rec;

// 1 when anything moved, 0 when not, px_no_object for a form without a window or a screen.
int px_form_layout(px_form_rec& form);

}  // namespace kov
