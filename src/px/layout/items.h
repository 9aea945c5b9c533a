// Turns the objects of a form into the items of a layout.
#pragma once

#include <vector>

#include "px/layout/solver.h"

namespace kov {

struct px_form_rec;

struct LayoutMode {
    bool repeat = false;  // old rectangles are those of the last layout, not the objects' cells
    bool cells = false;   // the output is in cells of the screen, not in pixels
};

// With their old rectangles, anchors and natural sizes; a container's size is left to its own pass.
std::vector<px_layout_item_rec> px_layout_items(px_form_rec& form, LayoutMode mode);

// The one item of a box that its four solved edges make.
px_layout_item_rec px_layout_join_box(std::span<const px_layout_item_rec> edges);

// Moves the stored positions of the objects whose cells have changed since those were worked out.
void px_layout_follow_cells(px_form_rec& form);

}  // namespace kov
