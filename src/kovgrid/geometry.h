// Where cells are.
#pragma once

#include "kovgrid/grid.h"

namespace kov::grid {

// Between the library's left-to-right layout and the window's client coordinates.
RECT to_client(const Grid& grid, const RECT& rect);
POINT from_client(const Grid& grid, POINT point);

// With nothing scrolled.
RECT content_rect(const Grid& grid, kg_cell_point cell);
// As scrolled.
RECT cell_rect(const Grid& grid, kg_cell_point cell);
RECT range_rect(const Grid& grid, const kg_cell_range& range);
// The window without the labels, and without all that is fixed.
RECT page_rect(const Grid& grid);
RECT scroll_area(const Grid& grid);

// The nearest one for a point on no cell.
kg_cell_point cell_under(const Grid& grid, POINT point);
bool is_on_a_cell(const Grid& grid, POINT point);
int bottom_row(const Grid& grid);

void invalidate_rect(const Grid& grid, const RECT& rect, bool erase = false);
void invalidate_cell(const Grid& grid, kg_cell_point cell, bool erase = false);

}  // namespace kov::grid
