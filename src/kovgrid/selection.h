// The selection is shown by inverting a region, so a change needs only the difference inverted.
#pragma once

#include "kovgrid/grid.h"

namespace kov::grid {

// In client coordinates.
Owned<HRGN> selection_region(const Grid& grid);

// Shows whatever is done to the selection until the scope ends.
class [[nodiscard]] SelectionChange {
public:
    explicit SelectionChange(const Grid& grid) : grid_(grid), before_(selection_region(grid)) {}
    SelectionChange(const SelectionChange&) = delete;
    SelectionChange& operator=(const SelectionChange&) = delete;
    ~SelectionChange();

private:
    const Grid& grid_;
    Owned<HRGN> before_;
};

inline kg_cell_range range_of(kg_cell_point cell) { return {cell.column, cell.row, cell.column, cell.row}; }
inline bool is_whole_rows(const Grid& grid, const kg_cell_range& range) { return range.left < grid.columns.labels; }
inline bool is_whole_columns(const Grid& grid, const kg_cell_range& range) { return range.top < grid.rows.labels; }

enum class Selecting { instead, as_well };
void select(Grid& grid, kg_cell_range range, kg_cell_point current, Selecting how);
void change_current_range(Grid& grid, const kg_cell_range& range);
// Makes the current range reach from the current cell to `corner`.
void set_selection_corner(Grid& grid, kg_cell_point corner);
void clear_selection(Grid& grid);

// Leaves the selection as it is.
void set_current_cell(Grid& grid, kg_cell_point cell);

}  // namespace kov::grid
