// The texts and looks of cells.
#pragma once

#include <string_view>

#include "kovgrid/grid.h"

namespace kov::grid {

// The stored cell, else one with the default look and, for a label, the generated text. Outside the grid: an empty
// data cell.
kg_cell_rec cell_at(const Grid& grid, kg_cell_point cell);

// Stores the text, and fits the row to it.
void set_text_and_fit(Grid& grid, kg_cell_point cell, const char* text);
void set_default_look(Grid& grid, Look& look, const kg_attr_rec& attr);

// The host's display record for a cell, which takes over a brush that the host wants deleted.
class HostDisplay {
public:
    HostDisplay(const Grid& grid, HDC dc, kg_cell_point cell);
    // Also lets the host supply the cell's text.
    HostDisplay(const Grid& grid, HDC dc, kg_cell_point cell, std::string& text);

    std::optional<kg_cell_display_rec> record;

    HFONT font_or(HFONT own) const { return record && record->font ? record->font : own; }

private:
    void take(LRESULT answer);

    Owned<HBRUSH> brush_;
};

}  // namespace kov::grid
