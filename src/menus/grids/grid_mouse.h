#pragma once

namespace kov {

// Acts on a press of the mouse on a grid of the character display: the scroll bars, and dragging or clicking a column.
// A drag reads keys until the button is released. False when the mouse is on no grid or a window system does this.
bool grid_mouse();

// Runs the action for a click on the title of a member of the current screen.
void grid_column_click(int field_number);

}  // namespace kov
