#include "widgets/grid/grid_mouse.h"

#include <windowsx.h>

#include <cstdlib>
#include <utility>

#include "mswin/context.h"
#include "mswin/input/mouse.h"
#include "objects/ids.h"
#include "px/fields/field_data.h"
#include "px/input/mouse.h"
#include "runtime/scope_guard.h"
#include "widgets/fields/widget_hooks.h"
#include "widgets/grid/member_control.h"

namespace kov {
namespace {

constexpr int title_click_tolerance = 3;

// A press on a title, which is held back until it turns out to be a click or a drag.
struct TitlePress {
    WindowMessage event;
    HCURSOR cursor;
};

std::optional<TitlePress> title_press;
bool cancelling = false;
// The last press on a grid's cells, which the press on the editor that it opened may make a double click.
HWND pressed_grid = nullptr;
MousePress grid_press;

std::optional<kg_cell_point> cell_under(const WindowMessage& event) {
    kg_cell_point cell{};
    const bool found =
        KGTBLGetCellUnderPoint(event.window, GET_X_LPARAM(event.lparam), GET_Y_LPARAM(event.lparam), &cell);
    return found ? std::optional(cell) : std::nullopt;
}

void relay_to_tooltip(GridView& grid, const WindowMessage& event) {
    const std::optional<kg_cell_point> cell = cell_under(event);
    if (!cell || cell->row == 0 || cell->column == 0) return;
    const bool edited =
        grid.editing && grid.editing == grid.member(cell->column) && grid.editing->edited_row() == cell->row;
    if (!edited) wc_hooks.tooltip_relay(grid, event);
}

std::optional<LRESULT> on_press(GridView& grid, const WindowMessage& event) {
    const bool was_pending = std::exchange(title_press, std::nullopt).has_value();
    if (grid.on_hidden_screen()) return std::nullopt;
    const std::optional<kg_cell_point> cell = cell_under(event);
    const bool resizes = GetCursor() == LoadCursorA(nullptr, IDC_SIZEWE);
    if (!was_pending && !resizes && cell && cell->row < KGTBLGetLabelRows(event.window)) {
        title_press = {event, GetCursor()};
        return 0;
    }
    constexpr DWORD selecting = KG_SHOW_SELECTION | KG_SELECT_COLUMNS;
    if (const DWORD flags = KGTBLGetFlags(event.window); flags & selecting)
        KGTBLSetFlags(event.window, flags & ~selecting);
    pressed_grid = event.window;
    grid_press = mw_press_of(event);
    return std::nullopt;
}

std::optional<LRESULT> on_move(const GridView& grid, const WindowMessage& event) {
    if (!title_press) return std::nullopt;
    const WindowMessage press = title_press->event;
    if (grid.on_hidden_screen() || press.window != event.window || !(event.wparam & MK_LBUTTON)) {
        title_press.reset();  // The button went up somewhere else.
        return 0;
    }
    if (std::abs(GET_X_LPARAM(event.lparam) - GET_X_LPARAM(press.lparam)) <= title_click_tolerance) return 0;
    SendMessageA(press.window, WM_LBUTTONDOWN, press.wparam, press.lparam);
    SendMessageA(press.window, KGM_CHOOSE_CURSOR, KG_HIT_COLUMN_LABEL, 0);
    return std::nullopt;
}

std::optional<LRESULT> on_release(const GridView& grid, const WindowMessage& event) {
    if (!title_press || cancelling) return std::nullopt;
    const TitlePress press = *std::exchange(title_press, std::nullopt);
    if (grid.on_hidden_screen() || press.event.window != event.window || press.cursor != GetCursor()) return 0;
    const std::optional<kg_cell_point> from = cell_under(press.event);
    const std::optional<kg_cell_point> to = cell_under(event);
    const GridMemberControl* const member = from ? grid.member(from->column) : nullptr;
    if (member && to && from->column == to->column && from->row == to->row) {
        px_pkt_grid_col_click(grid.screen(), obj_id_of(member->field->field()));
    }
    return 0;
}

px_mouse_rec record_of(const GridMemberControl& member, const WindowMessage& notice) {
    const int keys = KG_MOUSE_KEYS(notice.wparam);
    px_mouse_rec record{.form = member.form, .field = member.field, .occurrence = static_cast<int>(notice.lparam)};
    int occurrence = record.occurrence - 1;
    int position = KG_MOUSE_POSITION(notice.wparam);
    px_text_skip_blanks(member.element(), occurrence, position);
    record.column = position + 1;
    record.double_click = notice.message == KGM_DOUBLE_CLICK;
    record.buttons.shift = (keys & MK_SHIFT) != 0;
    record.buttons.control = (keys & MK_CONTROL) != 0;
    record.buttons.left = (keys & MK_LBUTTON) != 0;
    record.buttons.right = !record.buttons.left && (keys & MK_RBUTTON) != 0;
    return record;
}

std::optional<LRESULT> on_notice(const GridView& grid, const WindowMessage& notice) {
    if (cancelling) return std::nullopt;
    const bool right_press = notice.message == KGM_BUTTON_DOWN && (KG_MOUSE_KEYS(notice.wparam) & MK_RBUTTON) != 0;
    const GridMemberControl* const member = grid.member(KG_MOUSE_COLUMN(notice.wparam));
    if (!member || notice.lparam == 0 || notice.lparam > px_field_occ_in_use(member->field->field())) {
        if (!right_press) return std::nullopt;
        mw_screen_popup_request(grid.form);
        return 0;
    }

    const px_mouse_rec record = record_of(*member, notice);
    if (right_press) {
        px_mouse_right_click(record);
        return 0;
    }
    if (notice.message == KGM_BUTTON_DOWN || notice.message == KGM_DOUBLE_CLICK) {
        GridMemberControl::forget_kept_selection();
    }
    if (notice.message != KGM_MOUSE_MOVE) {
        mw_mouse_set_press(notice.message != KGM_BUTTON_UP ? notice.window : nullptr,
                           notice.message == KGM_DOUBLE_CLICK);
    } else if (!member->is_list() || !mw_context().has(ShellFlag::mouse_held) || !record.buttons.any_down()) {
        return std::nullopt;
    }
    px_mouse_event(record);
    return std::nullopt;
}

}  // namespace

std::optional<LRESULT> wc_grid_mouse_message(GridView& grid, const WindowMessage& event) {
    switch (event.message) {
        case WM_LBUTTONDOWN: relay_to_tooltip(grid, event); return on_press(grid, event);
        case WM_MOUSEMOVE: relay_to_tooltip(grid, event); return on_move(grid, event);
        case WM_LBUTTONUP: relay_to_tooltip(grid, event); return on_release(grid, event);
        case WM_RBUTTONUP: relay_to_tooltip(grid, event); return 0;
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONUP: relay_to_tooltip(grid, event); return std::nullopt;
        case WM_NCRBUTTONDOWN: mw_screen_popup_request(grid.form); return 0;
        case KGM_BUTTON_DOWN:
        case KGM_DOUBLE_CLICK:
        case KGM_MOUSE_MOVE:
        case KGM_BUTTON_UP: return on_notice(grid, event);
        default: return std::nullopt;
    }
}

void wc_grid_cancel_tracking(HWND grid) {
    const ScopedValue guard(cancelling, true);
    SendMessageA(grid, WM_LBUTTONUP, static_cast<WPARAM>(-1), -1);
}

bool wc_grid_is_cancelling() { return cancelling; }

bool wc_grid_click_completed(HWND grid, const MousePress& press) {
    return std::exchange(pressed_grid, nullptr) == grid && mw_completes_double_click(grid_press, press);
}

}  // namespace kov
