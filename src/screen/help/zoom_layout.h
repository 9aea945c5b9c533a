// What a zoom window shows, and the making of its screen.
#pragma once

#include <optional>
#include <vector>

namespace kov {

struct field_rec;
struct screen_rec;

struct ZoomColumn {
    field_rec* original;
    int column = 0;
    int length = 0;
};

struct ZoomLayout {
    std::vector<ZoomColumn> arrays;  // from left to right
    int lines = 0;
    int columns = 0;
    int first_line = 0;
    int rows = 0;
    int button_line = 0;
    int button_column = 0;
};

// For a field that scrolls. `shown_length` is what the user sees of it now; `from_zoom_window` tells that this is in
// a zoom window already. Nothing when a zoom window would show no more.
std::optional<ZoomLayout> zoom_plan(field_rec& field, int shown_length, bool from_zoom_window);

// Opens an internal window at the cursor from the built-in zoom form, with one array for each column, whose field
// numbers count up from 1 along the first row, before the form's own field, a button that closes it. The arrays share
// the items of their originals but show none yet. Null when the form cannot be opened or is not as expected.
screen_rec* zoom_open_window(const ZoomLayout& layout, const screen_rec& zoomed_screen);

}  // namespace kov
