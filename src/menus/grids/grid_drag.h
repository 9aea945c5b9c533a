// Following the mouse over a grid of the current screen while a button is held.
#pragma once

#include "menus/grids/grid_layout.h"
#include "objects/ids.h"

namespace kov {

enum class DragStep {
    moved,
    released,
    lost,  // a hook that ran while keys were read has taken the grid or its screen away
};

// Reads keys up to the next mouse event.
DragStep next_drag_step(ObjectId grid);

enum class ColumnDrag { move, resize };

// Drags a member to another column, or its right edge to another length. A title that is released where it was
// pressed counts as clicked. True when the member changed.
bool grid_mouse_drag_column(box_rec& grid, field_rec& member, ColumnDrag kind);

}  // namespace kov
