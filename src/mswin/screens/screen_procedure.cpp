// The window procedures of screens.
#include "mswin/screens/screen_procedure.h"

#include <windows.h>

#include <commctrl.h>
#include <windowsx.h>

#include <memory>
#include <optional>

#include <kov/keys.h>

#include "mswin/boundary.h"
#include "mswin/context.h"
#include "mswin/gdi/cursors.h"
#include "mswin/gdi/palette.h"
#include "mswin/input/keyboard.h"
#include "mswin/input/message_loop.h"
#include "mswin/input/mouse.h"
#include "mswin/input/type_ahead.h"
#include "mswin/screens/control_notifications.h"
#include "mswin/screens/painting.h"
#include "mswin/screens/screen_window.h"
#include "mswin/screens/scrolling.h"
#include "mswin/services/status_times.h"
#include "mswin/shell/mdi_client.h"
#include "mswin/shell_hooks.h"
#include "objects/application.h"
#include "px/fields/caret.h"
#include "px/forms/form.h"
#include "px/input/queue.h"
#include "runtime/boundary.h"
#include "runtime/text.h"
#include "screen/windows/screen_hold.h"

namespace kov {
namespace {

// Nothing leaves the message to the default procedure.
using Answer = std::optional<LRESULT>;

Answer answer_if(bool taken, LRESULT answer) { return taken ? Answer(answer) : std::nullopt; }

// While the user drags a window's frame, only its last size matters.
HWND window_in_size_loop = nullptr;
bool sized_in_loop = false;

// The low four bits of a system command are the system's own.
UINT system_command(const WindowMessage& event) {
    constexpr WPARAM command_bits = 0xFFF0;
    return static_cast<UINT>(event.wparam & command_bits);
}

LRESULT by_default(const WindowMessage& event) {
    const bool is_mdi_child = (GetWindowExStyle(event.window) & WS_EX_MDICHILD) != 0;
    return (is_mdi_child ? DefMDIChildProcA : DefWindowProcA)(event.window, event.message, event.wparam, event.lparam);
}

void select_screen(mw_screen_window_rec& record) {
    const ShellContext& context = mw_context();
    const screen_rec* screen = record.form->screen;
    if (!screen || context.has(ShellFlag::activating)) return;
    if (screen != current_screen) {
        px_focus_reset(record.form);
        if (!context.has(ShellFlag::destroying)) px_pkt_goto_form(*screen);
    }
    if (IsZoomed(record.window) && px_form_style_flags(*record.form).has(FormStyle::no_maximize)) {
        ShowWindow(record.window, SW_RESTORE);
    }
}

void request_close(const px_form_rec& form) {
    if (!form.screen || !current_screen) return;
    if (!px_screens_in_one_group(*form.screen, *current_screen) && !px_dialog_open_below(*form.screen)) return;
    if (px_form_style_flags(form).has(FormStyle::no_close)) return;
    px_pkt_goto_form(*form.screen);
    px_inq_put(CLWIN);
}

Answer on_system_command(mw_screen_window_rec& record, const WindowMessage& event) {
    const UINT command = system_command(event);
    if (command == SC_CLOSE) {
        request_close(*record.form);
        return 0;
    }
    // A menu, a move, a size or a scroll bar is followed in a loop of the window system's own.
    const StatusTimesGoOn times;
    if (command != SC_MAXIMIZE && command != SC_RESTORE) return by_default(event);
    record.flags.set(ScreenWindowFlag::keep_content_size, app_flag(AppFlag::keep_content_size));
    const LRESULT result = mw_form_change_size_state(record, [&] { return by_default(event); });
    record.flags.clear(ScreenWindowFlag::keep_content_size);
    return result;
}

Answer on_set_cursor(const mw_screen_window_rec& record, const WindowMessage& event) {
    if (mw_cursor_override()) return TRUE;
    if (const LRESULT result = by_default(event)) return result;
    if (reinterpret_cast<HWND>(event.wparam) != record.window) return FALSE;
    switch (LOWORD(event.lparam)) {
        case HTCLIENT:
        case HTCAPTION:
        case HTSYSMENU:
        case HTMINBUTTON:
        case HTMAXBUTTON:
        case HTCLOSE: SetCursor(record.cursor); return TRUE;
        default: return FALSE;
    }
}

Answer on_control_colors(const WindowMessage& event) {
    const LRESULT standard = by_default(event);
    const mw_window_rec* control = mw_window_identify(reinterpret_cast<HWND>(event.lparam));
    HBRUSH brush = control ? mw_control_colors(*control, reinterpret_cast<HDC>(event.wparam)) : nullptr;
    return brush ? reinterpret_cast<LRESULT>(brush) : standard;
}

Answer on_command(const WindowMessage& event) {
    if (event.lparam == 0) return answer_if(mw_hooks.menu_command(event), 0);
    mw_window_rec* control = mw_window_identify(reinterpret_cast<HWND>(event.lparam));
    return answer_if(control && mw_control_notification(*control, HIWORD(event.wparam)), 0);
}

// A tab control may not change its tab by itself: the screen manager hears of the click, and may refuse it. The tab
// widget hears of both steps.
Answer on_notify(const WindowMessage& event) {
    const NMHDR& notice = *reinterpret_cast<const NMHDR*>(event.lparam);
    if (notice.code == TCN_SELCHANGING || notice.code == TCN_SELCHANGE) {
        const auto step =
            notice.code == TCN_SELCHANGING ? TabSelectionStep::before_change : TabSelectionStep::after_change;
        mw_hooks.tab_selection(notice.hwndFrom, step);
        return TRUE;
    }
    return answer_if(mw_hooks.screen_tooltip_text(event), TRUE);
}

Answer on_draw_item(const DRAWITEMSTRUCT& item) {
    if (item.CtlType == ODT_BUTTON) mw_hooks.draw_button(item);
    return answer_if(item.CtlType == ODT_BUTTON, TRUE);
}

// The right button has asked for the pop-up menu when it went down; this is for the keyboard's key.
Answer on_context_menu(px_form_rec& form, const WindowMessage& event) {
    const bool by_keyboard = GET_X_LPARAM(event.lparam) == -1 && GET_Y_LPARAM(event.lparam) == -1;
    if (by_keyboard && form.screen) mw_screen_popup_request(&form);
    return answer_if(by_keyboard, 0);
}

Answer on_input(mw_screen_window_rec& record, const WindowMessage& event) {
    switch (event.message) {
        case WM_NCLBUTTONDOWN: mw_hooks.combo_close_drop_down(); return std::nullopt;
        case WM_LBUTTONDOWN: mw_hooks.combo_close_drop_down(); [[fallthrough]];
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN: return answer_if(mw_screen_mouse(*record.form, event), 0);
        case WM_CONTEXTMENU: return on_context_menu(*record.form, event);
        case WM_COMMAND: return on_command(event);
        case WM_SYSCOMMAND: return on_system_command(record, event);
        case WM_CLOSE:
            // Another program's close is the user's, as by the close box: the screen manager closes the screen, and
            // with it the window. Nothing closes while something holds the screens, as the close box of a disabled
            // window does not. A message sent from another program is handled within the wait for the next posted
            // one, which would go on waiting with the close in the input queue: the wait is woken.
            if (!ScreenHold::any()) {
                request_close(*record.form);
                PostMessageA(nullptr, WM_NULL, 0, 0);
            }
            return 0;
        case WM_NOTIFY: return on_notify(event);
        case WM_HSCROLL:
        case WM_VSCROLL:
            if (event.lparam != 0) return std::nullopt;
            mw_form_scroll(record, event.message == WM_HSCROLL ? Axis::horizontal : Axis::vertical,
                           LOWORD(event.wparam));
            return 0;
        case WM_INITMENU: mw_hooks.edit_menu_update(reinterpret_cast<HMENU>(event.wparam)); return 0;
        case WM_SETCURSOR: return on_set_cursor(record, event);
        default: return std::nullopt;
    }
}

// A screen's new name shows in the Window menu's list of screens, and where the screen is maximised in the frame's
// caption. The window system's own handling of a maximised screen's text would set the frame's title past the frame's
// procedure, draw the caption anew in many drawings and lay the frame out again, drawing its bar anew: that screen
// keeps its text as any window does, and the frame's caption follows in one drawing.
Answer on_set_text(const mw_screen_window_rec& record, const WindowMessage& event) {
    if (!mw_is_mdi_child(record.window)) return std::nullopt;
    const bool maximised = IsZoomed(record.window) != FALSE;
    const LRESULT answer =
        maximised ? DefWindowProcA(event.window, event.message, event.wparam, event.lparam) : by_default(event);
    // The client lists its windows anew as they open, close and take the input, not as they are renamed.
    SendMessageA(mw_context().client_wnd, WM_MDIREFRESHMENU, 0, 0);
    if (maximised) mw_frame_title_refresh();
    return answer;
}

Answer on_drawing(mw_screen_window_rec& record, const WindowMessage& event) {
    if (event.message >= WM_CTLCOLORMSGBOX && event.message <= WM_CTLCOLORSTATIC) return on_control_colors(event);
    switch (event.message) {
        case WM_PAINT: mw_form_paint(record); return 0;
        case WM_SETTEXT: return on_set_text(record, event);
        case WM_PRINTCLIENT: mw_form_print(record, reinterpret_cast<HDC>(event.wparam)); return 0;
        case WM_ERASEBKGND: mw_form_erase_background(record, reinterpret_cast<HDC>(event.wparam)); return TRUE;
        case WM_DRAWITEM: return on_draw_item(*reinterpret_cast<const DRAWITEMSTRUCT*>(event.lparam));
        case WM_QUERYDRAGICON: return reinterpret_cast<LRESULT>(record.icon.mw_window_icon());
        case mw_whole_paint_end_message: mw_form_end_whole_paint(record); return 0;
        case WM_SETREDRAW:
            // Turning drawing back on would show the window, which is to stay hidden.
            return answer_if(
                event.wparam && record.has(ScreenWindowFlag::kept_inactive) && !IsWindowVisible(record.window), 0);
        case WM_SYSCOLORCHANGE:
            if (!record.form->screen) return TRUE;
            mw_form_background(record);
            px_colors_palette_changed(*record.form);
            InvalidateRect(record.window, nullptr, TRUE);
            return TRUE;
        default: return std::nullopt;
    }
}

void on_position_changing(const mw_screen_window_rec& record, WINDOWPOS& position) {
    if (record.has(ScreenWindowFlag::kept_inactive) && !IsWindowVisible(record.window))
        position.flags &= ~SWP_SHOWWINDOW;
    if (record.wallpaper && record.has(ScreenWindowFlag::wallpaper_centred))
        InvalidateRect(record.window, nullptr, TRUE);
}

void on_size(mw_screen_window_rec& record) {
    if (window_in_size_loop == record.window) {
        sized_in_loop = true;
    } else {
        mw_form_scrollbars_sync(record);
    }
}

// All of these go on to the default procedure.
void follow_window_state(mw_screen_window_rec& record, const WindowMessage& event) {
    HWND window = record.window;
    switch (event.message) {
        case WM_MOVE:
            if (IsWindowVisible(window) && !IsIconic(window)) px_form_moved(*record.form);
            break;
        case WM_SIZE:
            // Restored or maximised, it is no longer the minimised window that it was when it was last hidden.
            if (event.wparam != SIZE_MINIMIZED) record.form->flags.clear(FormFlag::iconic);
            on_size(record);
            break;
        case WM_ENTERSIZEMOVE:
            window_in_size_loop = window;
            if (record.form->screen) mw_type_ahead_drag_begins(record.form->screen->handle);
            break;
        case WM_EXITSIZEMOVE:
            window_in_size_loop = nullptr;
            if (record.form->screen) mw_type_ahead_drag_ends(record.form->screen->handle);
            if (std::exchange(sized_in_loop, false)) on_size(record);
            break;
        case WM_SETFOCUS: px_caret_request_update(); break;
        case WM_WINDOWPOSCHANGING: on_position_changing(record, *reinterpret_cast<WINDOWPOS*>(event.lparam)); break;
        case WM_WINDOWPOSCHANGED:
            mw_client_window_placed(window, *reinterpret_cast<const WINDOWPOS*>(event.lparam));
            break;
        case WM_MDIACTIVATE:
            if (reinterpret_cast<HWND>(event.lparam) == window) select_screen(record);
            break;
        case WM_NCACTIVATE:
            if (event.wparam && !mw_is_mdi_child(window)) select_screen(record);
            break;
        case WM_NCDESTROY:
            mw_window_prop_remove(window, WindowProperty::record);
            record.window = record.outer_window = nullptr;
            break;
        default: break;
    }
}

// The record that the creator of an MDI child passed with it; null for other windows.
mw_screen_window_rec* mdi_child_record(LPARAM create_parameters) {
    const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(create_parameters);
    if (!(creation->dwExStyle & WS_EX_MDICHILD) || !creation->lpCreateParams) return nullptr;
    return reinterpret_cast<mw_screen_window_rec*>(
        static_cast<const MDICREATESTRUCTA*>(creation->lpCreateParams)->lParam);
}

LRESULT CALLBACK form_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary([&]() -> LRESULT {
        mw_window_took_message();
        const WindowMessage event{window, message, wparam, lparam};
        if (message == WM_CREATE) {
            SCROLLINFO no_range{.cbSize = sizeof no_range, .fMask = SIF_RANGE | SIF_PAGE | SIF_POS};
            for (const int bar : {SB_HORZ, SB_VERT}) SetScrollInfo(window, bar, &no_range, FALSE);
            if (mw_screen_window_rec* created = mdi_child_record(lparam)) {
                created->icon.mw_form_icon(window, created->form->memo.picture);
            }
        }
        // Every control that can take a press is inside a screen's window, and goes no later than it.
        if (message == WM_DESTROY) mw_mouse_window_closing(window);
        mw_screen_window_rec* record = mw_screen_window(window);
        if (!record) return by_default(event);

        mw_hooks.screen_tooltip_relay(event);
        Answer answer = on_input(*record, event);
        if (!answer) answer = on_drawing(*record, event);
        if (answer) return *answer;
        follow_window_state(*record, event);
        return by_default(event);
    });
}
KOV_BOUNDARY(0)

// Alt alone opens nothing on a dialog window; Alt+Space, sent to it while it keeps the frame disabled, opens its
// system menu.
bool is_refused_by_dialogs(UINT command, LPARAM key) {
    return command == SC_SIZE || command == SC_MINIMIZE || command == SC_MAXIMIZE || command == SC_MOUSEMENU ||
           (command == SC_KEYMENU && key != VK_SPACE);
}

// Nothing leaves the message to the common procedure.
Answer dialog_message(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    switch (message) {
        case WM_SYSCOMMAND:
            return answer_if(is_refused_by_dialogs(system_command({window, message, wparam, lparam}), lparam), 0);
        case WM_MENUCHAR:
            if (!is_alpha(static_cast<char>(LOWORD(wparam)))) return std::nullopt;
            mw_queue_alt_key(LOWORD(wparam));
            return MAKELRESULT(0, MNC_CLOSE);
        case WM_QUERYNEWPALETTE: return mw_palette_realize(window);
        case WM_PALETTECHANGED: mw_palette_changed(reinterpret_cast<HWND>(wparam), window); return 0;
        default: return std::nullopt;
    }
}

LRESULT CALLBACK dialog_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    const Answer answer =
        mw_within_boundary([&] { return dialog_message(window, message, wparam, lparam); }, Answer(0));
    return answer ? *answer : form_procedure(window, message, wparam, lparam);
}
KOV_BOUNDARY(0)

bool register_class(const char* name, WNDPROC procedure, HCURSOR cursor) {
    const WNDCLASSA description{.style = CS_DBLCLKS,
                                .lpfnWndProc = procedure,
                                .hInstance = mw_context().instance,
                                .hCursor = cursor,
                                .lpszClassName = name};
    return RegisterClassA(&description) != 0;
}

}  // namespace

bool mw_register_screen_classes() {
    return register_class(form_window_class, form_procedure, nullptr) &&
           register_class(dialog_window_class, dialog_procedure, mw_context().arrow_cursor);
}

}  // namespace kov
