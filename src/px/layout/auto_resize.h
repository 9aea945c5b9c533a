#pragma once

#include "px/geometry.h"

namespace kov {

struct px_form_rec;

// Shares a change of the window's size among the objects that follow it, within their limits. They must stand in
// bands of equal top and height: one that does not cancels it. True when any object was resized.
bool px_form_auto_resize(px_form_rec& form, PixelSize old_size, PixelSize new_size);

}  // namespace kov
