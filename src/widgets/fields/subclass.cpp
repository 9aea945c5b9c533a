#include "widgets/fields/subclass.h"

#include <windowsx.h>

#include <utility>

#include "menus/tabs/tab.h"
#include "mswin/boundary.h"
#include "mswin/context.h"
#include "mswin/gdi/cursors.h"
#include "mswin/gdi/text.h"
#include "mswin/input/mouse.h"
#include "mswin/screens/screen_window.h"
#include "mswin/shell_hooks.h"
#include "px/input/queue.h"
#include "runtime/boundary.h"
#include "widgets/fields/control.h"
#include "widgets/fields/placement.h"
#include "widgets/fields/widget_hooks.h"
#include "widgets/text/drag_drop.h"

namespace kov {
namespace {

using enum px_widget_kind;

// The window that lost the focus while it showed a selection. Only one selection is to be seen at a time.
HWND window_with_selection = nullptr;

bool is_owner_drawn_button(const wc_control_rec& control) {
    const px_widget_kind kind = control.field->kind;
    const bool is_button = kind == push_button || kind == toggle_button || kind == drawn_button || kind == check_box ||
                           kind == radio_button;
    return is_button && (wc_window_style(control.window) & BS_TYPEMASK) == BS_OWNERDRAW;
}

bool shows_hot_look(const wc_control_rec& control) {
    return mw_context().has(ShellFlag::visual_styles) && is_owner_drawn_button(control);
}

void start_hot_look(const wc_control_rec& control) {
    TRACKMOUSEEVENT armed{sizeof armed, TME_QUERY | TME_LEAVE, control.window, 0};
    if (TrackMouseEvent(&armed) && (armed.dwFlags & TME_LEAVE) != 0 && armed.hwndTrack == control.window) return;
    TRACKMOUSEEVENT wanted{sizeof wanted, TME_LEAVE, control.window, HOVER_DEFAULT};
    if (TrackMouseEvent(&wanted)) InvalidateRect(control.window, nullptr, FALSE);
}

// The window's own procedure may run anything, so the control is looked up again after it.
LRESULT on_horizontal_scroll(const WindowMessage& event) {
    const LRESULT result = wc_call_previous(event);
    const wc_control_rec* control = wc_control_of(event.window);
    if (!control || LOWORD(event.wparam) != SB_ENDSCROLL) return result;
    if (const std::optional<int> column = control->first_column()) {
        constexpr int same_top = -1;
        px_pkt_scroll_field(control->screen(), control->element().field_number, same_top, *column);
    }
    return result;
}

LRESULT on_vertical_scroll(wc_control_rec* control, const WindowMessage& event) {
    const std::optional<int> old_top = control->top_occurrence();
    const LRESULT result = wc_call_previous(event);
    control = wc_control_of(event.window);
    if (!control || !old_top) return result;
    const int top = control->top_occurrence().value_or(*old_top);
    if (top != *old_top) px_occ_scroll_to(*control->field, top);
    if (event.message == WM_MOUSEWHEEL || LOWORD(event.wparam) == SB_ENDSCROLL) control->report_scrolled(top);
    return result;
}

void drop_other_selection(const wc_control_rec& control) {
    wc_control_rec* other = wc_control_of(std::exchange(window_with_selection, nullptr));
    if (other && other != &control) other->clear_selection();
}

// A button that cannot be tabbed to is inactive.
bool ignores_clicks(const wc_control_rec& control) {
    const WidgetKind kind = control.field->field().widget_kind;
    const bool is_button = kind >= WidgetKind::push_button && kind <= WidgetKind::check_box;
    return is_button && control.element().bits.protection().has(Protection::tab);
}

void on_mouse(wc_control_rec& control, const WindowMessage& event) {
    const UINT message = event.message;
    const px_widget_kind kind = control.field->kind;
    if (message == WM_LBUTTONDOWN || message == WM_RBUTTONDOWN) mw_hooks.combo_close_drop_down();
    if (message == WM_MOUSEMOVE && kind == push_button && shows_hot_look(control) &&
        !control.screen().has(ScreenFlag::display_only)) {
        start_hot_look(control);
    }
    const bool help_mode = mw_context().help_cursor != nullptr;
    if (message != WM_RBUTTONDOWN && !help_mode && ignores_clicks(control)) return;
    // A press on selected text drags it.
    if (message == WM_LBUTTONDOWN && !help_mode && (kind == single_line_text || kind == multiline_text) &&
        wc_drag_text_start(control, {GET_X_LPARAM(event.lparam), GET_Y_LPARAM(event.lparam)})) {
        return;
    }

    // The press drops the list down, and the screen manager must be in the field by then.
    const bool report_first = message == WM_LBUTTONDOWN && kind == option_menu;
    if (report_first) mw_field_mouse(control, event);
    if (!help_mode) wc_call_previous(event);
    if (wc_control_rec* still = report_first ? nullptr : wc_control_of(event.window)) mw_field_mouse(*still, event);
}

LRESULT hit_test(const wc_control_rec& control, const WindowMessage& event) {
    if (tab_widget_hidden(control.field->field())) return HTTRANSPARENT;
    mw_context().hover_window = event.window;
    const LRESULT place = wc_call_previous(event);
    return place == HTTRANSPARENT ? HTCLIENT : place;
}

// The list and the edit part of a drop-down take the colours that the screen gives the control itself.
LRESULT on_child_colors(const wc_control_rec& control, const WindowMessage& event) {
    if (control.field->kind != option_menu && control.field->kind != combo_box) return wc_call_previous(event);
    return SendMessageA(control.form_window(), event.message, event.wparam, reinterpret_cast<LPARAM>(control.window));
}

std::optional<LRESULT> handle(wc_control_rec& control, const WindowMessage& event) {
    switch (event.message) {
        case WM_HSCROLL: return on_horizontal_scroll(event);
        case WM_VSCROLL:
        case WM_MOUSEWHEEL: return on_vertical_scroll(&control, event);
        case WM_SETFOCUS: drop_other_selection(control); break;
        case WM_KILLFOCUS: window_with_selection = control.has_selection() ? event.window : nullptr; break;
        case WM_ERASEBKGND: return is_owner_drawn_button(control) ? std::optional<LRESULT>(0) : std::nullopt;
        case WM_NOTIFY: return wc_hooks.tooltip_get_text(event) ? std::optional<LRESULT>(1) : std::nullopt;
        case WM_NOTIFYFORMAT:
            if (event.lparam == NF_QUERY) return mw_text_code_page() != 0 ? NFR_UNICODE : NFR_ANSI;
            break;
        case WM_CONTEXTMENU:
        case WM_NCRBUTTONDOWN:
            mw_field_mouse(control, {event.window, WM_RBUTTONDOWN, MK_RBUTTON, event.lparam});
            return 0;
        case WM_NCHITTEST: return hit_test(control, event);
        case WM_INITMENU: mw_hooks.edit_menu_update(reinterpret_cast<HMENU>(event.wparam)); return 0;
        case WM_MOUSELEAVE:
            if (!shows_hot_look(control)) break;
            InvalidateRect(control.window, nullptr, FALSE);
            return 0;
        case WM_RBUTTONUP: return 0;
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_MOUSEMOVE: on_mouse(control, event); return 0;
        case WM_NCDESTROY:
            if (event.window == control.window) control.release();
            break;
        default:
            if (event.message >= WM_CTLCOLORMSGBOX && event.message <= WM_CTLCOLORSTATIC)
                return on_child_colors(control, event);
    }
    return std::nullopt;
}

LRESULT CALLBACK wc_control_subclass_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary([&]() -> LRESULT {
        const WindowMessage event{window, message, wparam, lparam};
        if (wc_control_rec* control = wc_control_of(window)) {
            wc_hooks.tooltip_relay(*control, event);
            if (const std::optional<LRESULT> answer = control->filter_message(event)) return *answer;
            if (const std::optional<LRESULT> answer = handle(*control, event)) return *answer;
        }
        return wc_call_previous(event);
    });
}
KOV_BOUNDARY(0)

// A control that would show the plain arrow shows its screen's pointer instead.
LRESULT mw_control_set_cursor(HWND window, LRESULT result) {
    const mw_window_rec* record = mw_window_identify(window);
    const mw_screen_window_rec* form = record ? mw_screen_window(record->form) : nullptr;
    if (!form || !form->cursor || GetCursor() == form->cursor || GetCursor() != mw_context().arrow_cursor)
        return result;
    if (mw_cursor_override()) return result;
    SetCursor(form->cursor);
    return TRUE;
}

}  // namespace

void wc_subclass_window(HWND window, mw_window_rec& record, WNDPROC procedure) {
    mw_window_attach(window, record);
    if (mw_window_prop_get(window, WindowProperty::previous_procedure)) return;
    // Behind a narrow procedure, a text in the output code page would be converted back to the system's.
    const auto set_pointer =
        IsWindowUnicode(window) || mw_text_code_page() != 0 ? SetWindowLongPtrW : SetWindowLongPtrA;
    const LONG_PTR previous = set_pointer(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    mw_window_prop_set(window, WindowProperty::previous_procedure, reinterpret_cast<void*>(previous));
}

void wc_subclass_control(HWND window, wc_control_rec& control) {
    wc_subclass_window(window, control, wc_control_subclass_proc);
}

LRESULT wc_call_previous(const WindowMessage& event) {
    const HWND window = event.window;
    const auto previous = reinterpret_cast<WNDPROC>(mw_window_prop_get(window, WindowProperty::previous_procedure));
    if (!previous) return DefWindowProcA(window, event.message, event.wparam, event.lparam);
    const auto call = IsWindowUnicode(window) ? CallWindowProcW : CallWindowProcA;
    if (event.message == WM_NCDESTROY) {
        mw_window_prop_remove(window, WindowProperty::record);
        mw_window_prop_remove(window, WindowProperty::previous_procedure);
    }
    const LRESULT result = call(previous, window, event.message, event.wparam, event.lparam);
    return event.message == WM_SETCURSOR ? mw_control_set_cursor(window, result) : result;
}

bool wc_help_key_filter(const MSG& message, int filter_code) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_F1) return false;
    if (filter_code == MSGF_MENU) PostMessageA(mw_context().frame_wnd, frame_help_message, MSGF_MENU, 0);
    return !mw_context().help_file.empty() && GetKeyState(VK_CONTROL) >= 0 && GetKeyState(VK_SHIFT) < 0;
}

}  // namespace kov
