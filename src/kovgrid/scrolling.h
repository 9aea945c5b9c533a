// Moving the view.
#pragma once

#include "kovgrid/grid.h"

namespace kov::grid {

// After a change of the window's size or of the cells'.
void update_scroll_range(Grid& grid);
void set_bar_positions(const Grid& grid);

// Offsets beyond the ends are reported to the host and cut.
void scroll_to(Grid& grid, int x, int y);
// Scrolls as little as it takes.
void show_cell(Grid& grid, kg_cell_point cell);

// The offset after one step of a drag that is `distance` pixels outside the window (negative: before its start).
int auto_scroll_x(const Grid& grid, int distance);
int auto_scroll_y(const Grid& grid, int distance);

// `request` is the wparam of the scroll or wheel message.
void on_horizontal_scroll(Grid& grid, WPARAM request);
void on_vertical_scroll(Grid& grid, WPARAM request);
void on_wheel(Grid& grid, WPARAM request);

}  // namespace kov::grid
