// A grid is shown in a window of the class KOVGRID, which asks for every cell as it paints it. These are the grid's
// branches of the widget opcodes; `node` is the `wdata` of its widget record.
#pragma once

#include "mswin/window_records.h"
#include "px/widgets/widget.h"

namespace kov {

// Makes `node.window` at the widget's place, in its stored size or else as large as its rows and columns need.
// px_ok or px_no_object.
int wc_grid_create(mw_window_rec& node);
// An open editor is dropped.
void wc_grid_destroy(mw_window_rec& node);

// Applies the changes of colours, visibility, rows, frozen columns and size.
void wc_grid_refresh(mw_window_rec& node, Flags<WidgetChange> changes);

int wc_grid_row_height(const mw_window_rec& node);

// Adds the kind grid_column, the grids' own opcodes, and the conversion of sizes to characters.
void wc_install_grids();

}  // namespace kov
