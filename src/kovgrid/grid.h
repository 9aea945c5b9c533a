// The record of a grid window.
//
// Inside the library every rectangle and point is laid out from left to right. For a right-to-left grid they are
// mirrored where they meet the window: see `to_client` and `from_client` in geometry.h.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <kov/grid.h>

#include "kovgrid/axis.h"
#include "kovgrid/cell_matrix.h"

inline bool operator==(const kg_cell_point& a, const kg_cell_point& b) {
    return a.column == b.column && a.row == b.row;
}

namespace kov::grid {

// What rows and columns have alike.
struct Direction {
    explicit Direction(int first_size, int size_of_others) : axis(first_size), default_size(size_of_others) {}

    bool scrolls(int index) const { return index >= fixed; }
    // Where the data, and the scrolling part, begin.
    int data_start() const { return axis.start(labels); }
    int scroll_start() const { return axis.start(fixed); }
    // In the window.
    int shown_start(int index) const { return axis.start(index) - (scrolls(index) ? offset : 0); }
    int shown_end(int index) const { return axis.end(index) - (scrolls(index) ? offset : 0); }
    int content_at(int shown) const { return shown >= scroll_start() ? shown + offset : shown; }
    int index_shown_at(int shown) const { return axis.index_at(content_at(shown)); }
    int first_scrolled_into_view() const { return axis.index_at(scroll_start() + offset); }

    Axis axis;
    int default_size;
    int fixed = 1;   // how many do not scroll
    int labels = 1;  // how many are labels
    int offset = 0;  // by how many pixels the rest is scrolled
    int offset_max = 0;
    int bar_unit = 1;                // pixels for each position of the scroll bar
    std::optional<UINT> bar_arrows;  // what EnableScrollBar was last told
    COLORREF line_color = 0xC0C0C0;
};

enum class TrackState { none, row_size, column_size, drag_selection, shift_selection, added_selection, column_move };

struct Tracking {
    bool moves_columns() const { return state == TrackState::column_size || state == TrackState::column_move; }

    TrackState state = TrackState::none;
    kg_hit hit = KG_HIT_NONE;
    HCURSOR cursor = nullptr;
    int index = 0;     // of the row or column that is hit, resized or moved
    POINT position{};  // in the window: of the line, or of the outline's top right corner
    POINT mouse{};     // where the outline was last moved to; for a size, where the button was pressed
    bool line_shown = false;
    bool paint_missed = false;
    std::optional<kg_cell_point> corner;  // that a drag last gave the selection
};

struct kg_edit_rec {
    HWND window = nullptr;  // null while nothing is edited
    WNDPROC own_procedure = nullptr;
    kg_cell_point cell{};  // stays for the next editor to compare
    SharedLook look;
    int min_height = 0;
    bool closing = false;
};

// The host may destroy the window whenever it is called, so whoever works on a record shares it. The record of a
// destroyed window has no host, and all that is done to it comes to nothing.
struct kg_grid_rec {
    kg_grid_rec(HWND grid_window, const kg_create_rec& create);

    bool has(DWORD style) const { return (style_flags & style) != 0; }
    bool holds(kg_cell_point cell) const { return columns.axis.holds(cell.column) && rows.axis.holds(cell.row); }
    kg_cell_point clamp(kg_cell_point cell) const {
        return {columns.axis.clamp(cell.column), rows.axis.clamp(cell.row)};
    }
    kg_cell_point last_cell() const { return {columns.axis.last(), rows.axis.last()}; }
    bool is_data(kg_cell_point cell) const { return cell.column >= columns.labels && cell.row >= rows.labels; }
    // The row count as the host knows it.
    int reported_rows() const { return has(KG_NO_ROWS) ? 0 : rows.axis.last(); }
    // The pixel that a row has for a line below it, or 0.
    int line_height() const {
        return (style_flags_ex & (KG_EX_HORIZONTAL_LINES | KG_EX_LINES_INSIDE)) == KG_EX_HORIZONTAL_LINES;
    }
    int text_margin() const;  // above and below a cell's text

    LRESULT ask_host(kg_host_code code, WPARAM wparam = 0, LPARAM lparam = 0) const {
        return host_callback ? host_callback(host_data, code, wparam, lparam) : 0;
    }
    LRESULT send(kg_message message, WPARAM wparam = 0, LPARAM lparam = 0) const {
        return SendMessageA(window, message, wparam, lparam);
    }
    void post(kg_message message, WPARAM wparam = 0, LPARAM lparam = 0) const {
        PostMessageA(window, message, wparam, lparam);
    }
    void invalidate() const { InvalidateRect(window, nullptr, FALSE); }

    HWND window;
    kg_host_callback host_callback;
    void* host_data;
    DWORD style_flags;
    DWORD style_flags_ex;
    int vertical_margin;
    COLORREF outside_color = 0xC0C0C0;

    Direction rows;
    Direction columns;
    std::array<void*, KG_MAX_COLUMNS + 1> column_host_pointers{};
    int column_capacity = 0;  // a host pointer from here on adds columns

    kg_attr_pool_rec attr_pool;
    SharedLook cell_look;
    SharedLook label_look;
    kg_cell_matrix cells;

    kg_cell_point current{};
    std::vector<kg_cell_range> selections;  // the last is the current one
    Tracking tracking;
    kg_edit_rec edit;
};

using Grid = kg_grid_rec;

// Null for a window that is no grid.
std::shared_ptr<Grid> grid_of(HWND window);

// The body of an exported function: `action(grid)`, or for a window that is no grid a zero result.
template <typename Action>
auto with_grid(HWND window, Action action) noexcept {
    using Result = decltype(action(std::declval<Grid&>()));
    const std::shared_ptr<Grid> grid = grid_of(window);
    return grid ? action(*grid) : Result();
}

template <typename Pointer>
LPARAM as_parameter(Pointer* pointer) {
    return reinterpret_cast<LPARAM>(pointer);
}

// Any state counts, as does a key that was pressed since the last time of asking.
inline bool is_held(int virtual_key) { return GetAsyncKeyState(virtual_key) != 0; }

}  // namespace kov::grid
