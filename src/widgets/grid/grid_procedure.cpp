#include "widgets/grid/grid_procedure.h"

#include <algorithm>
#include <utility>

#include "menus/tabs/tab.h"
#include "mswin/boundary.h"
#include "mswin/context.h"
#include "mswin/input/mouse.h"
#include "px/input/queue.h"
#include "px/widgets/grid.h"
#include "runtime/boundary.h"
#include "widgets/fields/subclass.h"
#include "widgets/fields/widget_hooks.h"
#include "widgets/grid/grid_mouse.h"
#include "widgets/grid/member_control.h"

// Whatever reaches the interface may make the grid's window anew, so its view is looked up again afterwards.

namespace kov {
namespace {

LRESULT on_vertical_scroll(const WindowMessage& event) {
    const int old_top = KGTBLGetFullTopRow(event.window);
    const LRESULT result = wc_call_previous(event);
    const GridView* const grid = GridView::of(event.window);
    if (!grid || !grid->member(1) || KGTBLGetFullTopRow(event.window) == old_top) return result;

    const int last_top = std::max(grid->rows() + 1 - KGTBLGetVisibleRows(event.window), 1);
    const int top = std::min(KGTBLGetFullTopRow(event.window), last_top);
    if (top == old_top) return result;
    px_field_rec& first = *grid->member(1)->field;
    px_pkt_scroll_field(grid->screen(), first.field().number(), top, no_shift_offset);
    px_occ_scroll_to(first, top - 1);
    return result;
}

LRESULT on_start_edit(const WindowMessage& event) {
    const LRESULT result = wc_call_previous(event);
    const GridView* const grid = GridView::of(event.window);
    if (grid && grid->editing && KGTBLInEdit(event.window)) grid->editing->hook_editor();
    return result;
}

bool may_resize_column(const GridView& grid, int column) {
    return grid.member(column) && column > (grid.on_hidden_screen() ? 0 : grid.settings().frozen_columns);
}

LRESULT on_column_resized(const GridView& grid, const WindowMessage& event) {
    const GridMemberControl* const member = grid.member(static_cast<int>(event.wparam));
    if (!member || wc_grid_is_cancelling()) return 0;
    const int characters = static_cast<int>(event.lparam) / std::max(member->font.metrics().average_width, 1);
    if (!px_grid_set_column_width(*member->field->array, std::max(characters, 1))) return 0;
    return IsWindow(event.window) ? wc_call_previous(event) : 0;
}

// The column takes the place of the one that it was dropped on.
void on_column_dropped(const GridView& grid, const WindowMessage& event) {
    const int column = LOWORD(event.lparam);
    const int target = HIWORD(event.lparam);
    const bool outside = event.wparam != 0;
    const GridMemberControl* const member = outside || column == 0 ? nullptr : grid.member(column);
    if (!member || wc_grid_is_cancelling()) return;
    if (!px_grid_move_column(*member->field->array, target > column ? target : std::max(target - 1, 0))) return;
    PostMessageA(event.window, grid_members_changed, 0, 0);
}

void on_scrolled(const GridView& grid) {
    for (int column = 0; column <= grid.columns(); ++column) {
        if (const GridMemberControl* const member = grid.member(column)) px_occ_clear_scroll(*member->field);
    }
}

std::optional<LRESULT> handle_grid_notice(GridView& grid, const WindowMessage& event) {
    switch (event.message) {
        case grid_members_changed: grid.update_members(); return 0;
        case grid_column_refreshed: return 0;
        case grid_width_changed: grid.stretch_columns(static_cast<int>(event.lparam)); return 0;
        case KGM_START_EDIT: return on_start_edit(event);
        case KGM_STORE_TEXT:  // The field has had every keystroke already.
        case KGM_EDITOR_CLOSING:
            if (grid.editing) std::exchange(grid.editing, nullptr)->unhook_editor();
            return 0;
        case KGM_MAY_RESIZE_COLUMN: return may_resize_column(grid, static_cast<int>(event.wparam));
        case KGM_COLUMN_RESIZED: return on_column_resized(grid, event);
        case KGM_COLUMN_DROPPED: on_column_dropped(grid, event); return 0;
        case KGM_SCROLLED: on_scrolled(grid); return 0;
        case KGM_PLAIN_SELECTION:
        case KGM_SHOW_RESIZE_LINE: return TRUE;
        case KGM_TRACKING_LOST_FOCUS: wc_grid_cancel_tracking(event.window); return 0;
        default: return wc_grid_mouse_message(grid, event);
    }
}

std::optional<LRESULT> handle(GridView& grid, const WindowMessage& event) {
    switch (event.message) {
        case WM_DESTROY: mw_mouse_check_release(); return std::nullopt;
        case WM_PAINT:
        case WM_PRINTCLIENT: grid.align_visible_cells(); return std::nullopt;
        case WM_VSCROLL:
        case WM_MOUSEWHEEL: return on_vertical_scroll(event);
        case WM_NOTIFY: return wc_hooks.tooltip_get_text(event) ? std::optional<LRESULT>(1) : std::nullopt;
        case WM_NCHITTEST:
            if (tab_widget_hidden(grid.box())) return HTTRANSPARENT;
            mw_context().hover_window = event.window;
            return std::nullopt;
        default: return handle_grid_notice(grid, event);
    }
}

}  // namespace

LRESULT CALLBACK wc_grid_subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary([&]() -> LRESULT {
        const WindowMessage event{window, message, wparam, lparam};
        GridView* const grid = GridView::of(window);
        const std::optional<LRESULT> answer = grid ? handle(*grid, event) : std::nullopt;
        return answer ? *answer : wc_call_previous(event);
    });
}
KOV_BOUNDARY(0)

}  // namespace kov
