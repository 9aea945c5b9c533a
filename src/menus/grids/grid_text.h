// The texts that a grid shows. Rows are occurrences and columns are data columns; 0 stands for the titles.
#pragma once

#include <optional>
#include <string>

namespace kov {

struct box_rec;

// Each title is as wide as its column. Nothing when the grid has no such title.
std::optional<std::string> grid_row_title_text(const box_rec& grid, int row);
std::optional<std::string> grid_column_title_text(const box_rec& grid, int column);

// A title, or the blank-padded text of an occurrence with its edit mask.
std::optional<std::string> grid_get_cell_value(const box_rec& grid, int row, int column);

}  // namespace kov
