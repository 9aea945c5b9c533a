#include "kovgrid/geometry.h"

#include <algorithm>

namespace kov::grid {
namespace {

// Coordinates from outside must leave room for adding a scroll offset.
int bounded(int coordinate) { return std::clamp(coordinate, INT32_MIN / 2, INT32_MAX / 2); }

// The part of the window in which a column can be seen.
RECT room_of_column(const Grid& grid, int column) {
    RECT room = scroll_area(grid);
    if (!grid.columns.scrolls(column)) room.left = 0;
    return room;
}

bool is_column_visible(const Grid& grid, int column) {
    const RECT room = room_of_column(grid, column);
    return grid.columns.shown_end(column) - 1 > room.left && grid.columns.shown_start(column) < room.right;
}

// A column that is too wide to fit counts when its left edge is in view.
bool is_column_fully_visible(const Grid& grid, int column) {
    const RECT room = room_of_column(grid, column);
    const int left = grid.columns.shown_start(column);
    if (left < room.left || left >= room.right) return false;
    return grid.columns.shown_end(column) - 1 <= room.right || grid.columns.axis.size(column) > width_of(room);
}

}  // namespace

RECT to_client(const Grid& grid, const RECT& rect) {
    return grid.has(KG_RIGHT_TO_LEFT) ? mirrored(rect, client_rect(grid.window).right) : rect;
}

POINT from_client(const Grid& grid, POINT point) {
    point = {bounded(point.x), bounded(point.y)};
    if (grid.has(KG_RIGHT_TO_LEFT)) point.x = client_rect(grid.window).right - 1 - point.x;
    return point;
}

RECT content_rect(const Grid& grid, kg_cell_point cell) {
    const Axis &columns = grid.columns.axis, &rows = grid.rows.axis;
    return {columns.start(cell.column), rows.start(cell.row), columns.end(cell.column), rows.end(cell.row)};
}

RECT cell_rect(const Grid& grid, kg_cell_point cell) {
    return range_rect(grid, {cell.column, cell.row, cell.column, cell.row});
}

RECT range_rect(const Grid& grid, const kg_cell_range& range) {
    return {grid.columns.shown_start(range.left), grid.rows.shown_start(range.top), grid.columns.shown_end(range.right),
            grid.rows.shown_end(range.bottom)};
}

RECT page_rect(const Grid& grid) {
    const RECT client = client_rect(grid.window);
    return {grid.columns.data_start(), grid.rows.data_start(), client.right, client.bottom};
}

RECT scroll_area(const Grid& grid) {
    const RECT client = client_rect(grid.window);
    return {grid.columns.scroll_start(), grid.rows.scroll_start(), client.right, client.bottom};
}

kg_cell_point cell_under(const Grid& grid, POINT point) {
    return {grid.columns.index_shown_at(point.x), grid.rows.index_shown_at(point.y)};
}

bool is_on_a_cell(const Grid& grid, POINT point) {
    return grid.columns.content_at(point.x) < grid.columns.axis.total() &&
           grid.rows.content_at(point.y) < grid.rows.axis.total();
}

int bottom_row(const Grid& grid) { return grid.rows.axis.index_at(client_rect(grid.window).bottom + grid.rows.offset); }

void invalidate_rect(const Grid& grid, const RECT& rect, bool erase) {
    const RECT shown = intersection(to_client(grid, rect), client_rect(grid.window));
    if (!is_empty(shown)) InvalidateRect(grid.window, &shown, erase);
}

void invalidate_cell(const Grid& grid, kg_cell_point cell, bool erase) {
    if (!grid.holds(cell)) return;
    // A joined cell is painted over its whole range.
    const kg_cell_rec* const stored = grid.cells.find(cell.row, cell.column);
    const kg_cell_range* const join = stored ? stored->look->attr().join : nullptr;
    if (join) invalidate_rect(grid, range_rect(grid, *join), erase);
    invalidate_rect(grid, cell_rect(grid, cell), erase);
}

}  // namespace kov::grid

using namespace kov::grid;

void KGTBLGetCellRect(HWND window, int row, int column, RECT* rect) try {
    if (rect) *rect = with_grid(window, [&](Grid& grid) { return to_client(grid, cell_rect(grid, {column, row})); });
} catch (...) {
}

int KGTBLGetCellUnderPoint(HWND window, int x, int y, kg_cell_point* cell) try {
    return with_grid(window, [&](Grid& grid) {
        const POINT point = from_client(grid, {x, y});
        if (cell) *cell = cell_under(grid, point);
        return is_on_a_cell(grid, point);
    });
} catch (...) {
    return {};
}

void KGTBLGetPageRect(HWND window, RECT* rect) try {
    if (rect) *rect = with_grid(window, [](Grid& grid) { return to_client(grid, page_rect(grid)); });
} catch (...) {
}

int KGTBLGetLeftColumn(HWND window) try {
    return with_grid(window, [](Grid& grid) { return grid.columns.first_scrolled_into_view(); });
} catch (...) {
    return {};
}

int KGTBLGetTopRow(HWND window) try {
    return with_grid(window, [](Grid& grid) { return grid.rows.first_scrolled_into_view(); });
} catch (...) {
    return {};
}

int KGTBLGetFullTopRow(HWND window) try {
    return with_grid(window, [](Grid& grid) {
        return grid.rows.axis.index_at(grid.rows.scroll_start() + grid.rows.offset - 1) + 1;
    });
} catch (...) {
    return {};
}

int KGTBLGetVisibleRows(HWND window) try {
    return with_grid(window, [](Grid& grid) { return bottom_row(grid) - grid.rows.first_scrolled_into_view() + 1; });
} catch (...) {
    return {};
}

int KGTBLTestColumnVisible(HWND window, int column) try {
    return with_grid(window,
                     [&](Grid& grid) { return grid.columns.axis.holds(column) && is_column_visible(grid, column); });
} catch (...) {
    return {};
}

int KGTBLTestColumnFullyVisible(HWND window, int column) try {
    return with_grid(
        window, [&](Grid& grid) { return grid.columns.axis.holds(column) && is_column_fully_visible(grid, column); });
} catch (...) {
    return {};
}

void KGTBLInvalidateCell(HWND window, int row, int column) try {
    with_grid(window, [&](Grid& grid) { invalidate_cell(grid, {column, row}); });
} catch (...) {
}

void KGTBLInvalidateAndEraseCell(HWND window, int row, int column) try {
    with_grid(window, [&](Grid& grid) { invalidate_cell(grid, {column, row}, true); });
} catch (...) {
}

void KGTBLInvalidateAndEraseColumn(HWND window, int column) try {
    with_grid(window, [&](Grid& grid) {
        const RECT page = page_rect(grid);
        const RECT strip{grid.columns.shown_start(column), page.top, grid.columns.shown_end(column), page.bottom};
        invalidate_rect(grid, intersection(strip, page), true);
    });
} catch (...) {
}
