#pragma once

#include "px/geometry.h"

namespace kov {

struct px_form_rec;

// Of a height that follows the window by whole rows: what its shares left of a row (in parts of a pixel), kept so that
// later shares are taken in proportion to the height it would have without the rounding. As the last layout left it,
// and as a resize still waiting for its layout leaves it.
struct RowsHeldBack {
    int at_layout = 0;
    int pending = 0;
};

// Shares a change of the window's size among the objects that follow it, within their limits. They must stand in
// bands of equal top and height: one that does not cancels it. True when any object was resized.
bool px_form_auto_resize(px_form_rec& form, PixelSize old_size, PixelSize new_size);

// The size that the contents come to when the objects that follow the window give way as far as they can.
PixelSize px_form_smallest_contents(px_form_rec& form);

}  // namespace kov
