// Bringing a screen back in order after objects were added, moved or removed.
#pragma once

namespace kov {

struct screen_rec;

// Rebuilds the element table from the screen's fields, sorts and renumbers it, relinks groups, table views and
// synchronised arrays, recomputes the colours and marks the screen for redisplay.
void obj_screen_rebuild(screen_rec& screen);

// Numbers the elements in table order. The entered field and the default and cancel buttons follow their elements.
void obj_renumber_fields(screen_rec& screen);

// Rewrites the stored default and cancel buttons from the screen record.
void obj_store_field_anchors(screen_rec& screen);

}  // namespace kov
