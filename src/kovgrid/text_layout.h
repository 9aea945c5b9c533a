// Breaking texts into lines, and measuring them.
#pragma once

#include <string_view>

#include "kovgrid/grid.h"

namespace kov::grid {

// The DT_ flags that place a text as its look asks.
UINT format_of(const Look& look);

void draw_text_line(const Grid& grid, HDC dc, POINT point, UINT options, const RECT& clip, std::string_view text);

// Hands each line to the host, unless `mode` (kg_draw_mode) only asks for the size.
SIZE draw_text(const Grid& grid, HDC dc, HDC measuring_dc, std::string_view text, const RECT& rect, UINT format,
               int mode);

// As the cell would draw `text` (null: its own), margins included. The height is that of the wrapped text.
int text_height(const Grid& grid, kg_cell_point cell, const char* text = nullptr);
int text_width(const Grid& grid, kg_cell_point cell, const char* text = nullptr);
int row_text_height(const Grid& grid, int row, int skipped_column);

// With KG_FIT_ROWS, gives the row the height of its texts.
void fit_row(Grid& grid, int row);

}  // namespace kov::grid
