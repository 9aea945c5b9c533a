#include "kovgrid/sizes.h"

#include <algorithm>

#include "kovgrid/editor.h"
#include "kovgrid/geometry.h"
#include "kovgrid/scrolling.h"
#include "kovgrid/selection.h"

namespace kov::grid {
namespace {

constexpr int spare_column_capacity = 4;
constexpr int first_changed_together = 2;

void note_column_count(Grid& grid, int count) {
    if (count >= grid.column_capacity)
        grid.column_capacity = std::min<int>(count + spare_column_capacity, KG_MAX_COLUMNS);
}

void set_column_count(Grid& grid, int count) {
    Axis& axis = grid.columns.axis;
    count = std::min<int>(count, KG_MAX_COLUMNS);
    const int added = count - axis.last();
    if (count < 0 || added == 0) return;
    note_column_count(grid, count);
    if (axis.last() == 0) axis.set_size(0, grid.columns.default_size / 2);
    if (added > 0) return axis.append(added, grid.columns.default_size);
    axis.erase(count + 1, -added);
    grid.cells.erase_columns(count + 1, -added);
}

// Growing gives the last row the default height again; hosts have come to expect it.
void reset_last_row(Grid& grid) {
    Axis& axis = grid.rows.axis;
    if (axis.last() > 0) axis.set_size(axis.last(), grid.rows.default_size);
}

void set_row_count(Grid& grid, int count) {
    if (count < 0) return;
    grid.style_flags = count == 0 ? grid.style_flags | KG_NO_ROWS : grid.style_flags & ~KG_NO_ROWS;
    Axis& axis = grid.rows.axis;
    count = std::clamp<int>(count, 1, KG_MAX_ROWS);
    const int added = count - axis.last();
    if (added > 0) {
        reset_last_row(grid);
        axis.append(added, grid.rows.default_size);
    } else if (added < 0) {
        axis.erase(count + 1, -added);
        grid.cells.erase_rows(count + 1, -added);
    }
}

// All that lies right of `left` and below `top` has moved.
void show_new_layout(Grid& grid, int left, int top) {
    const RECT client = client_rect(grid.window);
    invalidate_rect(grid, {left, top, client.right, client.bottom});
    update_scroll_range(grid);
    move_editor_to_cell(grid);
}

// The selection's frame and the line that closes the grid reach a little into the neighbour.
constexpr int overhang = 2;
void show_columns_from(Grid& grid, int column) {
    show_new_layout(grid, grid.columns.shown_start(column) - overhang, 0);
}
void show_rows_from(Grid& grid, int row) { show_new_layout(grid, 0, grid.rows.shown_start(row) - overhang); }

void set_heights_from_row_2(Grid& grid, int height) {
    Axis& axis = grid.rows.axis;
    const int change = std::clamp<int>(height, 0, INT16_MAX) - axis.size(first_changed_together);
    if (change == 0) return;
    for (int row = first_changed_together; row <= axis.last(); ++row) axis.set_size(row, axis.size(row) + change);
    show_rows_from(grid, 1);
}

void insert_rows(Grid& grid, int after, int count) {
    if (!grid.rows.axis.holds(after) || count <= 0 || count > KG_MAX_ROWS - grid.reported_rows()) return;
    end_edit(grid, false);
    after = std::min(after, grid.reported_rows());
    if (grid.has(KG_NO_ROWS)) {
        set_row_count(grid, count);
    } else {
        reset_last_row(grid);
        grid.rows.axis.insert(after + 1, count, grid.rows.default_size);
    }
    grid.cells.insert_rows(after + 1, count);
    show_rows_from(grid, after);
}

void insert_columns(Grid& grid, int after, int count) {
    end_edit(grid, false);
    Axis& axis = grid.columns.axis;
    count = std::min(count, KG_MAX_COLUMNS - axis.last());
    if (!axis.holds(after) || count <= 0) return;
    note_column_count(grid, axis.last() + count);
    axis.insert(after + 1, count, grid.columns.default_size);
    grid.cells.insert_columns(after + 1, count);
    show_columns_from(grid, after + 1);
}

// Removing all of them lays out one again, and keeps the stored cells.
void remove(Grid& grid, Axis& axis, int first, int last, void (kg_cell_matrix::*erase_cells)(int, int),
            void (*refill)(Grid&)) {
    if (first < 1 || first > last || first > axis.last()) return;
    clear_selection(grid);
    end_edit(grid, false);
    const int count = std::min(last, axis.last()) - first + 1;
    if (count <= 0) return;  // the host removed them meanwhile
    axis.erase(first, count);
    if (axis.last() > 0) {
        (grid.cells.*erase_cells)(first, count);
    } else {
        refill(grid);
    }
    show_new_layout(grid, 0, 0);
}

void set_layout_count(HWND window, Direction Grid::*direction, int Direction::*count, int value) {
    with_grid(window, [&](Grid& grid) {
        grid.*direction.*count = std::clamp<int>(value, 0, KG_MAX_ROWS);
        grid.invalidate();
    });
}

int get_value(HWND window, Direction Grid::*direction, int Direction::*value) {
    return with_grid(window, [&](Grid& grid) { return grid.*direction.*value; });
}

}  // namespace

void set_counts(Grid& grid, std::optional<int> columns, std::optional<int> rows) {
    end_edit(grid, false);
    if (rows) set_row_count(grid, *rows);
    if (columns) set_column_count(grid, *columns);
    show_new_layout(grid, 0, 0);
}

void set_row_height(Grid& grid, int row, int height) {
    if (row == KG_ROWS_FROM_2) return set_heights_from_row_2(grid, height);
    if (!grid.rows.axis.holds(row) || grid.rows.axis.size(row) == height) return;
    grid.rows.axis.set_size(row, height);
    show_rows_from(grid, row);
}

void set_column_width(Grid& grid, int column, int width) {
    if (!grid.columns.axis.holds(column) || grid.columns.axis.size(column) == width) return;
    grid.columns.axis.set_size(column, width);
    show_columns_from(grid, column);
}

}  // namespace kov::grid

using namespace kov::grid;

void KGTBLSetRows(HWND window, int count) try {
    with_grid(window, [&](Grid& grid) { set_counts(grid, std::nullopt, count); });
} catch (...) {
}
void KGTBLSetColumns(HWND window, int count) try {
    with_grid(window, [&](Grid& grid) { set_counts(grid, count, std::nullopt); });
} catch (...) {
}
void KGTBLSetSize(HWND window, int columns, int rows) try {
    with_grid(window, [&](Grid& grid) { set_counts(grid, columns, rows); });
} catch (...) {
}
int KGTBLGetRows(HWND window) try {
    return with_grid(window, [](Grid& grid) { return grid.reported_rows(); });
} catch (...) {
    return {};
}
int KGTBLGetColumns(HWND window) try {
    const std::shared_ptr<Grid> grid = grid_of(window);
    return grid ? grid->columns.axis.last() : -1;
} catch (...) {
    return {};
}

void KGTBLSetDefaultRowHeight(HWND window, int height) try {
    with_grid(window, [&](Grid& grid) { grid.rows.default_size = height; });
} catch (...) {
}
void KGTBLSetDefaultColumnWidth(HWND window, int width) try {
    with_grid(window, [&](Grid& grid) { grid.columns.default_size = width; });
} catch (...) {
}
int KGTBLGetDefaultRowHeight(HWND window) try {
    return get_value(window, &Grid::rows, &Direction::default_size);
} catch (...) {
    return {};
}
int KGTBLGetDefaultColumnWidth(HWND window) try {
    return get_value(window, &Grid::columns, &Direction::default_size);
} catch (...) {
    return {};
}

void KGTBLSetRowHeight(HWND window, int row, int height) try {
    with_grid(window, [&](Grid& grid) { set_row_height(grid, row, height); });
} catch (...) {
}
void KGTBLSetColumnWidth(HWND window, int column, int width) try {
    with_grid(window, [&](Grid& grid) { set_column_width(grid, column, width); });
} catch (...) {
}
int KGTBLGetRowHeight(HWND window, int row) try {
    return with_grid(window, [&](Grid& grid) { return reported_size(grid.rows.axis, row); });
} catch (...) {
    return {};
}
int KGTBLGetColumnWidth(HWND window, int column) try {
    return with_grid(window, [&](Grid& grid) { return reported_size(grid.columns.axis, column); });
} catch (...) {
    return {};
}

void KGTBLInsertRowsAfter(HWND window, int row, int count) try {
    with_grid(window, [&](Grid& grid) { insert_rows(grid, row, count); });
} catch (...) {
}
void KGTBLInsertColumnsAfter(HWND window, int column, int count) try {
    with_grid(window, [&](Grid& grid) { insert_columns(grid, column, count); });
} catch (...) {
}
void KGTBLRemoveRows(HWND window, int first, int last) try {
    with_grid(window, [&](Grid& grid) {
        remove(grid, grid.rows.axis, first, last, &kg_cell_matrix::erase_rows,
               [](Grid& empty) { set_row_count(empty, 0); });
    });
} catch (...) {
}
void KGTBLRemoveColumns(HWND window, int first, int last) try {
    with_grid(window, [&](Grid& grid) {
        remove(grid, grid.columns.axis, first, last, &kg_cell_matrix::erase_columns,
               [](Grid& empty) { set_column_count(empty, 1); });
    });
} catch (...) {
}

void KGTBLAddKovColumnPointer(HWND window, int column, void* pointer) try {
    with_grid(window, [&](Grid& grid) {
        if (column < 0 || column > KG_MAX_COLUMNS) return;
        if (column >= grid.column_capacity) set_column_count(grid, column + 2);
        grid.column_host_pointers[column] = pointer;
    });
} catch (...) {
}
void KGTBLRemoveKovColumnPointer(HWND window, int column) try {
    if (KGTBLGetKovColumnPointer(window, column)) grid_of(window)->column_host_pointers[column] = nullptr;
} catch (...) {
}
void* KGTBLGetKovColumnPointer(HWND window, int column) try {
    return with_grid(window, [&](Grid& grid) {
        return column >= 0 && column <= KG_MAX_COLUMNS ? grid.column_host_pointers[column] : nullptr;
    });
} catch (...) {
    return {};
}

void KGTBLSetFixedRows(HWND window, int count) try {
    set_layout_count(window, &Grid::rows, &Direction::fixed, count);
} catch (...) {
}
void KGTBLSetFixedColumns(HWND window, int count) try {
    set_layout_count(window, &Grid::columns, &Direction::fixed, count);
} catch (...) {
}
void KGTBLSetLabelRows(HWND window, int count) try {
    set_layout_count(window, &Grid::rows, &Direction::labels, count);
} catch (...) {
}
void KGTBLSetLabelColumns(HWND window, int count) try {
    set_layout_count(window, &Grid::columns, &Direction::labels, count);
} catch (...) {
}
int KGTBLGetFixedRows(HWND window) try { return get_value(window, &Grid::rows, &Direction::fixed); } catch (...) {
    return {};
}
int KGTBLGetFixedColumns(HWND window) try { return get_value(window, &Grid::columns, &Direction::fixed); } catch (...) {
    return {};
}
int KGTBLGetLabelRows(HWND window) try { return get_value(window, &Grid::rows, &Direction::labels); } catch (...) {
    return {};
}
int KGTBLGetLabelColumns(HWND window) try {
    return get_value(window, &Grid::columns, &Direction::labels);
} catch (...) {
    return {};
}
