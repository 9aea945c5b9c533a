// The mouse on a grid: clicks on cells go to the interface as mouse records, and clicks on titles as packets.
#pragma once

#include <optional>

#include "widgets/grid/grid_view.h"

namespace kov {

// For the mouse messages and the grid's own mouse notices. An answer keeps the message from the grid.
std::optional<LRESULT> wc_grid_mouse_message(GridView& grid, const WindowMessage& event);

// Ends whatever the grid is doing with the mouse, as if nothing had been dragged.
void wc_grid_cancel_tracking(HWND grid);
bool wc_grid_is_cancelling();

// The editor that a first click opens takes the second, so Windows does not see them as a double click. True, once,
// when the press on the editor makes a double click of the last press on the grid's cells.
bool wc_grid_click_completed(HWND grid, const MousePress& press);

}  // namespace kov
