#pragma once

namespace kov {

struct screen_rec;

// Orders the screen's element table as its windows stand: by rows, and from left to right. The elements keep their
// numbers until the screen is renumbered. False, changing nothing, for a screen that has not been laid out.
bool px_screen_sort_by_position(screen_rec& screen);

}  // namespace kov
