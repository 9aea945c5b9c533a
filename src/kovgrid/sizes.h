// How many rows and columns there are, and how large.
#pragma once

#include "kovgrid/grid.h"

namespace kov::grid {

void set_counts(Grid& grid, std::optional<int> columns, std::optional<int> rows);
void set_row_height(Grid& grid, int row, int height);
void set_column_width(Grid& grid, int column, int width);

// The first row and column report one pixel less than they take.
inline int reported_size(const Axis& axis, int index) { return axis.size(index) - (index == 0); }

}  // namespace kov::grid
