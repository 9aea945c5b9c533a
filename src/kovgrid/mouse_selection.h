// Selecting with the mouse. Points are laid out from left to right.
#pragma once

#include "kovgrid/grid.h"

namespace kov::grid {

// The drag that the press begins; none when the style does not allow that selection.
TrackState begin_selecting(Grid& grid, WPARAM keys, POINT point);
// Also scrolls towards a point outside the window.
void extend_selection_to(Grid& grid, POINT point);

}  // namespace kov::grid
