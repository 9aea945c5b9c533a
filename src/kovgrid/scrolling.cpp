#include "kovgrid/scrolling.h"

#include <algorithm>
#include <utility>

#include "kovgrid/editor.h"
#include "kovgrid/geometry.h"

namespace kov::grid {
namespace {

constexpr int highest_bar_position = 32767;
constexpr int wheel_rows = 3;

// The bars are drawn with the next painting: rows may come by the thousand before that.
void invalidate_bars(HWND window) {
    const RECT client = client_rect(window);
    const int width = GetSystemMetrics(SM_CXVSCROLL);
    const RECT strips[] = {{-width, 0, 0, client.bottom},
                           {client.right, 0, client.right + width, client.bottom},
                           {0, client.bottom, client.right, client.bottom + GetSystemMetrics(SM_CYHSCROLL)}};
    for (const RECT& strip : strips) RedrawWindow(window, &strip, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_NOCHILDREN);
}

// True when the offset had to be cut.
bool update_range(const Grid& grid, Direction& direction, int bar, bool has_bar, int extent) {
    direction.offset_max = std::max(direction.axis.total() - extent, 0);
    direction.bar_unit = direction.offset_max / highest_bar_position + 1;
    const bool is_cut = direction.offset > direction.offset_max;
    if (is_cut) direction.offset = direction.offset_max;

    const int range = has_bar ? direction.offset_max : 0;
    SCROLLINFO info{.cbSize = sizeof info,
                    .fMask = SIF_RANGE | SIF_PAGE | SIF_POS | (has_bar ? SIF_DISABLENOSCROLL : 0u)};
    info.nMax = std::max(range + extent - 1, 0) / direction.bar_unit;
    info.nPage = static_cast<UINT>(range > 0 ? extent / direction.bar_unit : info.nMax + 1);
    info.nPos = direction.offset / direction.bar_unit;
    const UINT arrows = range > 0 ? ESB_ENABLE_BOTH : ESB_DISABLE_BOTH;
    const std::optional<UINT> wanted = has_bar ? std::optional(arrows) : std::nullopt;
    if (std::exchange(direction.bar_arrows, wanted) != wanted && has_bar) EnableScrollBar(grid.window, bar, arrows);
    SetScrollInfo(grid.window, bar, &info, FALSE);
    return is_cut;
}

// The offsets that put the start, or the end, of the row or column at `offset` at the edge of the scrolling part.
int snap_to_start(const Direction& direction, int offset) {
    return direction.axis.start(direction.axis.index_at(direction.scroll_start() + offset)) - direction.scroll_start();
}
int snap_to_end(const Direction& direction, int offset) {
    return direction.axis.end(direction.axis.index_at(direction.scroll_start() + offset)) - direction.scroll_start();
}
int snap_right(const Grid& grid, int offset) { return snap_to_end(grid.columns, offset) - 1; }

int offset_of(const Direction& direction, int index) {
    return direction.axis.start(std::max(std::min(index, direction.axis.last()), direction.fixed)) -
           direction.scroll_start();
}

void scroll_x_to(Grid& grid, int x) { scroll_to(grid, x, grid.rows.offset); }
void scroll_y_to(Grid& grid, int y) { scroll_to(grid, grid.columns.offset, y); }
void scroll_to_column(Grid& grid, int column) { scroll_x_to(grid, offset_of(grid.columns, column)); }
void scroll_to_row(Grid& grid, int row) { scroll_y_to(grid, offset_of(grid.rows, row)); }

// Unlike ShowWindow, this leaves the focus with the editor, whose text would otherwise be lost.
void show_editor(const Grid& grid, bool show) {
    constexpr UINT in_place = SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE;
    if (grid.edit.window)
        SetWindowPos(grid.edit.window, nullptr, 0, 0, 0, 0, in_place | (show ? SWP_SHOWWINDOW : SWP_HIDEWINDOW));
}

// Moves the view in one direction.
void move_view(Grid& grid, Direction& direction, int offset) {
    if (offset == direction.offset) return;
    show_editor(grid, false);
    const bool sideways = &direction == &grid.columns;
    RECT area = client_rect(grid.window);
    (sideways ? area.left : area.top) = direction.scroll_start();

    if (std::abs(direction.offset - offset) < (sideways ? width_of(area) : height_of(area))) {
        UpdateWindow(grid.window);
        const int distance = std::exchange(direction.offset, offset) - offset;
        const int dx = grid.has(KG_RIGHT_TO_LEFT) ? -distance : distance;
        area = to_client(grid, area);
        ScrollWindow(grid.window, sideways ? dx : 0, sideways ? 0 : distance, &area, &area);
        UpdateWindow(grid.window);
    } else {
        direction.offset = offset;
        invalidate_rect(grid, area);
    }
    set_bar_positions(grid);
    move_editor_to_cell(grid);
    show_editor(grid, true);
    grid.post(KGM_SCROLLED);
}

// A partly hidden column is shown whole first.
void scroll_line_left(Grid& grid) {
    const int column = grid.columns.first_scrolled_into_view();
    if (!grid.columns.scrolls(column)) return;
    const bool partly_hidden = offset_of(grid.columns, column) < grid.columns.offset;
    scroll_to_column(grid, partly_hidden ? column : column - 1);
}

void scroll_line_right(Grid& grid) {
    const int column = grid.columns.first_scrolled_into_view();
    const int before = grid.columns.offset;
    if (column >= grid.columns.axis.last()) return;
    scroll_to_column(grid, column + 1);
    if (grid.columns.offset <= before) scroll_x_to(grid, before + width_of(scroll_area(grid)));
}

void scroll_line_vertically(Grid& grid, int distance) {
    const int row = grid.rows.first_scrolled_into_view();
    const bool at_the_end = distance < 0 ? row <= grid.rows.fixed : row == grid.rows.axis.last();
    if (at_the_end) grid.send(distance < 0 ? KGM_PAST_TOP : KGM_PAST_BOTTOM);
    scroll_to_row(grid, at_the_end ? row : row + distance);
}

bool has_range(HWND window, int bar) {
    int lowest = 0, highest = 0;
    return grid_of(window) && GetScrollRange(window, bar, &lowest, &highest) && lowest != highest;
}

}  // namespace

void update_scroll_range(Grid& grid) {
    if (grid.columns.axis.last() == 0) return;
    // A bar that comes or goes changes the room that the other direction has.
    bool is_cut =
        update_range(grid, grid.columns, SB_HORZ, grid.has(KG_HORIZONTAL_BAR), client_rect(grid.window).right);
    is_cut |= update_range(grid, grid.rows, SB_VERT, grid.has(KG_VERTICAL_BAR), client_rect(grid.window).bottom);
    invalidate_bars(grid.window);
    if (is_cut) grid.invalidate();
}

void set_bar_positions(const Grid& grid) {
    for (const auto& [bar, direction] : {std::pair(SB_HORZ, &grid.columns), std::pair(SB_VERT, &grid.rows)}) {
        const int position = direction->offset / direction->bar_unit;
        if (position != GetScrollPos(grid.window, bar)) SetScrollPos(grid.window, bar, position, TRUE);
    }
}

void scroll_to(Grid& grid, int x, int y) {
    if (x < 0) grid.send(KGM_PAST_LEFT);
    if (x > grid.columns.offset_max) grid.send(KGM_PAST_RIGHT);
    if (y < 0) grid.send(KGM_PAST_TOP);
    if (y > grid.rows.offset_max) grid.send(KGM_PAST_BOTTOM);
    move_view(grid, grid.columns, std::clamp(x, 0, grid.columns.offset_max));
    move_view(grid, grid.rows, std::clamp(y, 0, grid.rows.offset_max));
}

void show_cell(Grid& grid, kg_cell_point cell) {
    cell = grid.clamp(cell);
    const RECT area = scroll_area(grid);
    const RECT shown = cell_rect(grid, cell);
    const RECT content = content_rect(grid, cell);
    const int left = grid.columns.scrolls(cell.column) ? area.left : 0;
    const int top = grid.rows.scrolls(cell.row) ? area.top : 0;

    int x = grid.columns.offset, y = grid.rows.offset;
    if (shown.right - 1 > area.right) {
        x = width_of(content) <= width_of(area) ? snap_right(grid, content.right - width_of(area) - left)
                                                : content.left - left;
    }
    if (shown.bottom > area.bottom) y = snap_to_end(grid.rows, content.bottom - height_of(area) - top - 2);
    if (shown.left < left) x = content.left - left;
    if (shown.top < top) y = content.top - top;
    scroll_to(grid, x, y);
}

int auto_scroll_x(const Grid& grid, int distance) {
    const int step = std::min(std::abs(distance), width_of(page_rect(grid)) / 2);
    return distance < 1 ? snap_to_start(grid.columns, grid.columns.offset - step)
                        : snap_right(grid, grid.columns.offset + step);
}

int auto_scroll_y(const Grid& grid, int distance) {
    const int step = std::min(std::abs(distance), height_of(page_rect(grid)) / 2);
    return distance < 1 ? snap_to_start(grid.rows, grid.rows.offset - step)
                        : snap_to_end(grid.rows, grid.rows.offset + step);
}

void on_horizontal_scroll(Grid& grid, WPARAM request) {
    const int page = width_of(scroll_area(grid));
    const int next_page = snap_to_start(grid.columns, grid.columns.offset + page);
    switch (LOWORD(request)) {
        case SB_LINELEFT: return scroll_line_left(grid);
        case SB_LINERIGHT: return scroll_line_right(grid);
        case SB_PAGELEFT: return scroll_x_to(grid, snap_to_start(grid.columns, grid.columns.offset - page));
        case SB_PAGERIGHT:
            return next_page > grid.columns.offset ? scroll_x_to(grid, next_page) : scroll_line_right(grid);
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: return scroll_x_to(grid, HIWORD(request) * grid.columns.bar_unit);
    }
}

void on_vertical_scroll(Grid& grid, WPARAM request) {
    const int page = height_of(scroll_area(grid));
    const int thumb = HIWORD(request) * grid.rows.bar_unit;
    // The bar's last position may fall short of the last offset by less than one unit.
    const bool thumb_at_end = thumb > grid.rows.offset_max - grid.rows.bar_unit;
    switch (LOWORD(request)) {
        case SB_LINEUP: return scroll_line_vertically(grid, -1);
        case SB_LINEDOWN: return scroll_line_vertically(grid, 1);
        case SB_PAGEUP: return scroll_y_to(grid, snap_to_start(grid.rows, grid.rows.offset - page));
        case SB_PAGEDOWN: return scroll_y_to(grid, snap_to_start(grid.rows, grid.rows.offset + page));
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK:
            if (thumb_at_end) return scroll_y_to(grid, std::max(thumb, grid.rows.offset_max));
            return scroll_y_to(grid, grid.has(KG_FREE_THUMB) ? thumb : snap_to_start(grid.rows, thumb));
    }
}

void on_wheel(Grid& grid, WPARAM request) {
    const int top = grid.rows.first_scrolled_into_view();
    const int rows_for_a_notch = std::clamp(bottom_row(grid) - top - 1, 1, wheel_rows);
    const int distance = GET_WHEEL_DELTA_WPARAM(request) / WHEEL_DELTA * rows_for_a_notch;
    if (distance != 0) scroll_to_row(grid, top - distance);
}

}  // namespace kov::grid

using namespace kov::grid;

void KGTBLScrollToRow(HWND window, int row) try {
    with_grid(window, [&](Grid& grid) { scroll_to_row(grid, row); });
} catch (...) {
}

void KGTBLSetLeftTop(HWND window, int column, int row) try {
    with_grid(window, [&](Grid& grid) {
        scroll_to_row(grid, std::max(row, 1));
        scroll_to_column(grid, std::max(column, 1));
    });
} catch (...) {
}

void KGTBLShowCell(HWND window, int row, int column) try {
    with_grid(window, [&](Grid& grid) { show_cell(grid, {column, row}); });
} catch (...) {
}

int KGTBLHasVScrollBar(HWND window) try { return has_range(window, SB_VERT); } catch (...) {
    return {};
}
int KGTBLHasHScrollBar(HWND window) try { return has_range(window, SB_HORZ); } catch (...) {
    return {};
}
