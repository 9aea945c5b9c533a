#pragma once

namespace kov {

struct screen_rec;

// Orders the element table by line and column, unless the window system orders it. The elements keep their old field
// numbers until the screen is renumbered.
void scr_sort_fields(screen_rec& screen);

}  // namespace kov
