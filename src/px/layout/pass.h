// One layout of a form: a pass for the form itself, and a nested one for each container on it.
#pragma once

#include <vector>

#include "px/layout/items.h"

namespace kov {

struct PlacedObject {
    object_rec* object = nullptr;
    PixelRect rect;  // on the form, in output units
};

struct FormLayout {
    std::vector<PlacedObject> objects;  // a container before what lies in it
    PixelSize size;
    bool changed = false;
};

// Changes nothing. `old_extent` is the size of the form's contents, in old pixels.
FormLayout px_layout_collect(px_form_rec& form, LayoutMode mode, PixelSize old_extent);

}  // namespace kov
