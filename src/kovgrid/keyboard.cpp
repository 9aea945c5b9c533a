#include "kovgrid/keyboard.h"

#include <algorithm>

#include "kovgrid/editor.h"
#include "kovgrid/geometry.h"
#include "kovgrid/scrolling.h"
#include "kovgrid/selection.h"

namespace kov::grid {
namespace {

constexpr WPARAM delete_character = 127;

// Rows and columns without size are passed over, and going forward also those of one pixel.
int before(const Direction& direction, int index) {
    return direction.axis.clamp(std::max(direction.axis.index_at(direction.axis.start(index) - 1), direction.labels));
}
int after(const Direction& direction, int index) { return direction.axis.index_at(direction.axis.end(index) + 1); }

kg_cell_point step(const Grid& grid, kg_cell_point cell, Move move) {
    const kg_cell_point left{before(grid.columns, cell.column), cell.row},
        right{after(grid.columns, cell.column), cell.row};
    const int above = before(grid.rows, cell.row), below = after(grid.rows, cell.row);
    switch (move) {
        case Move::left: return left;
        case Move::right: return right;
        case Move::up: return {cell.column, above};
        case Move::down: return {cell.column, below};
        case Move::tab: return right != cell || below <= cell.row ? right : grid.clamp({grid.columns.labels, below});
        case Move::back_tab:
            return left != cell || above >= cell.row ? left : kg_cell_point{grid.columns.axis.last(), above};
        default: return cell;
    }
}

// The row that is shown where the current cell was.
kg_cell_point turn_page(Grid& grid, Move move) {
    const RECT before = cell_rect(grid, grid.current);
    on_vertical_scroll(grid, move == Move::page_up ? SB_PAGEUP : SB_PAGEDOWN);
    // A current cell that is scrolled out of sight must not lead into the labels.
    const int middle = std::max((before.top + before.bottom) / 2, page_rect(grid).top);
    return grid.clamp({grid.current.column, grid.rows.index_shown_at(middle)});
}

void extend_selection(Grid& grid, Move move) {
    if (grid.selections.empty() || !grid.has(KG_SELECT_BY_SHIFT)) return;
    const kg_cell_range range = grid.selections.back();
    const bool whole_rows = is_whole_rows(grid, range), whole_columns = is_whole_columns(grid, range);
    if (move == Move::left || move == Move::right ? whole_rows : whole_columns) return;

    kg_cell_point corner{range.left == grid.current.column ? range.right : range.left,
                         range.top == grid.current.row ? range.bottom : range.top};
    if (whole_rows) corner.column = grid.columns.axis.last();
    if (whole_columns) corner.row = grid.rows.axis.last();
    const kg_cell_point moved = step(grid, corner, move);
    if (moved == corner) return;
    set_selection_corner(grid, moved);
    show_cell(grid, {whole_rows ? grid.current.column : moved.column, whole_columns ? grid.current.row : moved.row});
}

void widen_selection(Grid& grid, bool to_rows, bool to_columns) {
    if (grid.selections.empty()) return;
    kg_cell_range range = grid.selections.back();
    if (to_rows && grid.has(KG_SELECT_ROWS)) range = {0, range.top, grid.columns.axis.last(), range.bottom};
    if (to_columns && grid.has(KG_SELECT_COLUMNS)) range = {range.left, 0, range.right, grid.rows.axis.last()};
    change_current_range(grid, range);
}

}  // namespace

std::optional<Move> move_of(WPARAM virtual_key, bool shift) {
    switch (virtual_key) {
        case VK_LEFT: return Move::left;
        case VK_RIGHT: return Move::right;
        case VK_UP: return Move::up;
        case VK_DOWN: return Move::down;
        case VK_TAB: return shift ? Move::back_tab : Move::tab;
        case VK_PRIOR: return Move::page_up;
        case VK_NEXT: return Move::page_down;
        default: return std::nullopt;
    }
}

void move_current_cell(Grid& grid, Move move) {
    // Turning the page would scroll the editor away, and its text would be lost.
    const bool turns_page = move == Move::page_up || move == Move::page_down;
    const bool was_editing = turns_page ? end_edit(grid, true) : grid.edit.window != nullptr;
    const kg_cell_point target = turns_page ? turn_page(grid, move) : step(grid, grid.current, move);
    if (target == grid.current) {
        if (turns_page && was_editing) request_edit(grid, target);
        return;
    }
    end_edit(grid, true);
    show_cell(grid, target);
    if (was_editing) {
        {
            const SelectionChange change(grid);
            grid.current = grid.clamp(target);
        }
        request_edit(grid, target);
    } else {
        select(grid, range_of(target), target, Selecting::instead);
    }
    grid.post(KGM_CURRENT_CELL_CHANGED);
}

bool on_key_down(Grid& grid, WPARAM virtual_key) {
    const bool shift = is_held(VK_SHIFT);
    const std::optional<Move> move = move_of(virtual_key, shift);
    if (virtual_key == VK_RETURN) {
        request_edit(grid, grid.current);
    } else if (!move) {
        return false;
    } else if (shift && virtual_key != VK_TAB) {
        extend_selection(grid, *move);
    } else {
        move_current_cell(grid, *move);
    }
    return true;
}

void on_character(Grid& grid, WPARAM character, LPARAM key_data) {
    const bool shift = is_held(VK_SHIFT), control = is_held(VK_CONTROL);
    if (character == ' ' && (shift || control)) return widen_selection(grid, shift, control);
    if (character < ' ' || character == delete_character) return;
    if (!grid.edit.window && !grid.selections.empty()) request_edit(grid, grid.current);
    if (grid.edit.window) SendMessageA(grid.edit.window, WM_CHAR, character, key_data);
}

}  // namespace kov::grid
