// Moves and resizes objects in pixels, keeping their lines, columns and lengths in step.
#pragma once

#include "px/geometry.h"

namespace kov {

struct object_rec;

// Both answer 0, or px_no_object for an object without a window of its own.
int px_object_move_pixels(object_rec& object, PixelPoint position);
// Only the axes of `which` change. The next layout makes room for it.
int px_object_resize_pixels(object_rec& object, PixelSize size, PerAxis<bool> which);

}  // namespace kov
