// The mouse: what it is over, and the drags that select, resize and move. Points are in client coordinates.
#pragma once

#include "kovgrid/grid.h"

namespace kov::grid {

// Tells the host of a mouse message over a cell.
void post_mouse_notice(const Grid& grid, kg_message notice, WPARAM keys, POINT point);

void on_mouse_move(Grid& grid, POINT point);
void on_button_down(Grid& grid, WPARAM keys, POINT point);
void on_button_up(Grid& grid, POINT point, bool cancelled);
// Esc ends a size or a column move as if nothing had been dragged: true when there was one. Losing the mouse to
// another window ends any drag so.
bool on_escape(Grid& grid);
void on_capture_lost(Grid& grid, HWND new_holder);
// Chooses the shape for what the mouse is over now, outside a drag.
void follow_cursor(Grid& grid);
// Keeps a drag selection growing while the mouse rests outside the window.
void on_auto_scroll_timer(Grid& grid);

void choose_cursor(Grid& grid, WPARAM hit);
void apply_cursor(const Grid& grid);

// A size that the user dragged also goes to the other whole rows, or columns, of the selection.
void apply_dragged_width(Grid& grid, int column, int width);
void apply_dragged_height(Grid& grid, int row, int height);

}  // namespace kov::grid
