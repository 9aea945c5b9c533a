// Editing a cell in a window that the host makes and the grid lays over the cell.
#pragma once

#include "kovgrid/grid.h"

namespace kov::grid {

// A null or empty text means the cell's own.
void request_edit(Grid& grid, kg_cell_point cell, const char* text = nullptr);
void start_edit(Grid& grid, kg_cell_point cell, const char* text);
// False when no editor was open.
bool end_edit(Grid& grid, bool keep_text);

// Closes the editor, without its text, when the cell is out of sight.
void move_editor_to_cell(Grid& grid);

// For WM_CTLCOLOREDIT and for the editor's EN_UPDATE.
HBRUSH color_editor(const Grid& grid, HDC dc);
void fit_row_to_editor(Grid& grid);

}  // namespace kov::grid
