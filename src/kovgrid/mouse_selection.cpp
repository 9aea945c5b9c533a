#include "kovgrid/mouse_selection.h"

#include <algorithm>

#include "kovgrid/editor.h"
#include "kovgrid/geometry.h"
#include "kovgrid/scrolling.h"
#include "kovgrid/selection.h"

namespace kov::grid {
namespace {

// This close to the far edge of the window counts as beyond it, which a window at the screen's edge needs.
constexpr int edge_zone = 5;

// One direction of a drag.
struct Reach {
    int index;
    int scroll;  // by how much the view is to move
};

Reach reach_of(const Grid& grid, const Direction& direction, int range_start, int position, int extent,
               int (*auto_scroll)(const Grid&, int)) {
    if (std::abs(position - (extent - 1)) < edge_zone)
        position = direction.axis.end(direction.axis.index_at(position)) + 1;
    const int start = direction.scrolls(range_start) ? direction.scroll_start() : direction.data_start();
    int scroll = 0;
    if (position < start) scroll = auto_scroll(grid, position - start) - direction.offset;
    if (position >= extent) scroll = auto_scroll(grid, position - extent) - direction.offset;
    const int inside = std::max(std::min(position, extent), start);
    const int index = direction.axis.index_at(direction.content_at(inside) + scroll);
    return {std::max(index, direction.labels), scroll};
}

kg_style style_needed(bool whole_rows, bool whole_columns) {
    if (whole_rows) return whole_columns ? KG_SELECT_ALL : KG_SELECT_ROWS;
    return whole_columns ? KG_SELECT_COLUMNS : KG_SELECT_CELLS;
}

}  // namespace

TrackState begin_selecting(Grid& grid, WPARAM keys, POINT point) {
    kg_cell_point cell = cell_under(grid, point);
    if (cell.column != 0 && cell.row != 0) end_edit(grid, true);
    kg_cell_range range = range_of(cell);
    const bool whole_rows = is_whole_rows(grid, range), whole_columns = is_whole_columns(grid, range);
    const bool shift = keys & MK_SHIFT, control = keys & MK_CONTROL;
    if (!grid.has(style_needed(whole_rows, whole_columns))) return TrackState::none;
    if ((shift && (!grid.has(KG_SELECT_BY_SHIFT) || grid.selections.empty())) ||
        (control && !grid.has(KG_SELECT_BY_CTRL))) {
        return TrackState::none;
    }
    if (shift) {
        grid.tracking.corner.reset();
        extend_selection_to(grid, point);
        return TrackState::shift_selection;
    }
    if (whole_rows) {
        range = {0, range.top, grid.columns.axis.last(), range.bottom};
        cell.column = grid.columns.index_shown_at(grid.columns.data_start());
    }
    if (whole_columns) {
        range = {range.left, 0, range.right, grid.rows.axis.last()};
        cell.row = grid.rows.index_shown_at(grid.rows.data_start());
    }
    grid.tracking.corner = cell;
    select(grid, range, cell, control ? Selecting::as_well : Selecting::instead);
    return control ? TrackState::added_selection : TrackState::drag_selection;
}

void extend_selection_to(Grid& grid, POINT point) {
    if (grid.selections.empty()) return;
    const kg_cell_range range = grid.selections.back();
    const RECT client = client_rect(grid.window);
    const Reach across = is_whole_rows(grid, range)
                             ? Reach{range.right, 0}
                             : reach_of(grid, grid.columns, range.left, point.x, client.right, auto_scroll_x);
    const Reach down = is_whole_columns(grid, range)
                           ? Reach{range.bottom, 0}
                           : reach_of(grid, grid.rows, range.top, point.y, client.bottom, auto_scroll_y);
    if (const kg_cell_point corner{across.index, down.index}; grid.tracking.corner != corner) {
        grid.tracking.corner = corner;
        set_selection_corner(grid, corner);
    }
    if (down.scroll != 0) scroll_to(grid, grid.columns.offset, grid.rows.offset + down.scroll);
    if (across.scroll != 0) scroll_to(grid, grid.columns.offset + across.scroll, grid.rows.offset);
}

}  // namespace kov::grid
