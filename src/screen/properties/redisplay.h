// Showing that an object has changed, on either kind of display.
#pragma once

#include "objects/presentation.h"

namespace kov {

// Marks all that the object covers for the character display.
void obj_mark_dirty(object_rec& object);
// Also has the presentation interface make the object's window again.
void obj_show_anew(object_rec& object);
// Tells it of one changed presentation setting or flag.
void obj_show_setting(object_rec& object, int setting);
inline void obj_show_setting(object_rec& object, PxSetting setting) {
    obj_show_setting(object, static_cast<int>(setting));
}

// The two halves of a change of colours or attributes: fields are announced before it, other objects after.
void obj_colors_changing(object_rec& object);
void obj_colors_changed(object_rec& object);

}  // namespace kov
