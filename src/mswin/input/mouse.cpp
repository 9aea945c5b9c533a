#include "mswin/input/mouse.h"

#include <windowsx.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "menus/tabs/tab.h"
#include "mswin/context.h"
#include "mswin/monitors.h"
#include "mswin/screens/screen_window.h"
#include "mswin/shell_hooks.h"
#include "px/fields/field.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "px/input/mouse.h"
#include "px/widgets/widget.h"

namespace kov {
namespace {

// From a double click to its release, neither of which is reported again.
bool double_click_pending = false;
// The last press on a grid was the second of a double click.
bool grid_clicked = false;

// The window that took the press of the left button, while it is held.
HWND pressed_window = nullptr;

bool is_held() { return mw_context().has(ShellFlag::mouse_held); }

POINT point_of(const WindowMessage& event) { return {GET_X_LPARAM(event.lparam), GET_Y_LPARAM(event.lparam)}; }

// Takes the buttons of a message into the record. False when the message is not to be reported.
bool read_buttons(UINT message, WPARAM keys, px_mouse_rec& record) {
    record.buttons.shift = (keys & MK_SHIFT) != 0;
    record.buttons.control = (keys & MK_CONTROL) != 0;
    switch (message) {
        case WM_MOUSEMOVE:
            record.buttons.left = (keys & MK_LBUTTON) != 0;
            record.buttons.middle = !record.buttons.left && (keys & MK_MBUTTON) != 0;
            record.buttons.right = !record.buttons.any_down() && (keys & MK_RBUTTON) != 0;
            return is_held() && !double_click_pending && record.buttons.any_down();
        case WM_LBUTTONUP: return is_held() && !std::exchange(double_click_pending, false);
        case WM_LBUTTONDBLCLK:
        case WM_LBUTTONDOWN:
            record.double_click = double_click_pending = message == WM_LBUTTONDBLCLK;
            record.buttons.left = true;
            return true;
        case WM_RBUTTONDOWN: return true;
        default: return false;
    }
}

// Tells the screen manager that the button is up, with no field under it.
void report_release() {
    mw_mouse_set_press(nullptr, false);
    px_mouse_event({.form = px_form_of_object(current_screen)});
}

// A press while the last one is still held: its release was not reported (a double click's never is), and the
// screen manager would take this press for more of that one, so that the click is lost. It hears of the release
// first.
void end_earlier_press(UINT message) {
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) && is_held()) report_release();
}

void report(const WindowMessage& event, const px_mouse_rec& record) {
    if (event.message == WM_RBUTTONDOWN) return px_mouse_right_click(record);
    mw_mouse_set_press(record.buttons.left ? event.window : nullptr, record.double_click);
    px_mouse_event(record);
}

// A grid's editor appears under the first press, so Windows sees no double click. False when the press is swallowed.
bool read_grid_press(HWND grid, const WindowMessage& event, px_mouse_rec& record) {
    if (std::exchange(grid_clicked, false) && mw_hooks.grid_is_editing(grid)) return false;
    if (mw_hooks.grid_click_completed(grid, mw_press_of(event))) record.double_click = double_click_pending = true;
    grid_clicked = double_click_pending;
    return true;
}

HWND grid_around(HWND window) {
    if (GetDlgCtrlID(window) == grid_window_id) return window;
    return GetDlgCtrlID(GetParent(window)) == grid_window_id ? GetParent(window) : nullptr;
}

// The end of the selection that the caret stands at, from 1.
int edit_text_position(HWND edit) {
    DWORD start = 0;
    DWORD end = 0;
    SendMessageA(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    POINT caret{};
    if (start == end || !GetCaretPos(&caret)) return static_cast<int>(end) + 1;
    const DWORD under_caret = LOWORD(SendMessageA(edit, EM_CHARFROMPOS, 0, MAKELPARAM(caret.x, caret.y)));
    return static_cast<int>(under_caret < end ? start : end) + 1;
}

void locate_in_list(mw_window_rec& control, const WindowMessage& event, px_mouse_rec& record) {
    record.occurrence = static_cast<int>(SendMessageA(control.window, LB_GETCARETINDEX, 0, 0)) + 1;
    if (event.message == WM_LBUTTONUP) {
        px_pkt_list_select(*control.form->screen, control.field->field().number());
        if (px_mouse_is_dragging()) record.field = control.field;
    }
    if (event.message == WM_LBUTTONDOWN && !record.buttons.control) mw_hooks.list_pressed(control, record.occurrence);
}

void locate_in_text(const mw_window_rec& control, px_mouse_rec& record) {
    int line = 0;
    const auto caret =
        static_cast<int>(SendMessageA(control.window, text_get_caret, 0, reinterpret_cast<LPARAM>(&line)));
    if (control.field->kind == px_widget_kind::multiline_text && px_field_is_wordwrap(control.field->element())) {
        record.occurrence = 1;
        record.wrap_offset = caret;
    } else {
        record.occurrence = line + 1;
        record.column = caret + 1;
    }
}

// False when the message does not count.
bool locate_in_field(mw_window_rec& control, const WindowMessage& event, px_mouse_rec& record) {
    switch (control.field->kind) {
        case px_widget_kind::list_box: locate_in_list(control, event, record); break;
        case px_widget_kind::multiline_text:
        case px_widget_kind::single_line_text: locate_in_text(control, record); break;
        case px_widget_kind::combo_box:
            if (event.window == control.window) return false;
            record.column = edit_text_position(event.window);
            break;
        case px_widget_kind::grid_column:
            record.column = edit_text_position(event.window);
            record.occurrence = mw_hooks.grid_current_row(grid_around(event.window));
            break;
        default: break;
    }
    return true;
}

// A selection of text may end anywhere; a button that is released elsewhere was not clicked.
bool released_outside(const px_field_rec& field, const WindowMessage& event) {
    const bool is_text = field.kind == px_widget_kind::multiline_text || field.kind == px_widget_kind::combo_box ||
                         field.kind == px_widget_kind::single_line_text;
    const RECT area = client_rect(event.window);
    return event.message == WM_LBUTTONUP && !is_text && !PtInRect(&area, point_of(event));
}

}  // namespace

void mw_field_mouse(mw_window_rec& control, const WindowMessage& event) {
    const object_rec* object = control.object();
    if (!object || tab_widget_hidden(*object)) return;
    if (event.message == WM_MOUSEMOVE) grid_clicked = false;
    if (event.message == WM_LBUTTONUP && control.field && control.field->kind == px_widget_kind::combo_box) {
        mw_hooks.combo_finish_mouse(control);
    }

    px_mouse_rec record{.form = control.form, .field = control.field};
    if (!read_buttons(event.message, event.wparam, record)) return;
    if (event.message == WM_LBUTTONDOWN || event.message == WM_LBUTTONDBLCLK) {
        HWND grid = grid_around(event.window);
        if (grid && !read_grid_press(grid, event, record)) return;
        end_earlier_press(event.message);
    }

    if (control.field) {
        if (released_outside(*control.field, event)) record.field = nullptr;
        if (!locate_in_field(control, event, record)) return;
    } else if (control.widget) {
        record.tab_control = control.widget->widget;
    }
    report(event, record);
}

bool mw_screen_mouse(px_form_rec& form, const WindowMessage& event) {
    const mw_screen_window_rec* window = mw_screen_window(&form);
    px_mouse_rec record{.form = &form};
    if (!window || !form.screen || !read_buttons(event.message, event.wparam, record)) return false;
    end_earlier_press(event.message);

    const POINT point = point_of(event);
    record.line = (point.y + window->scroll.y) / std::max(form.cell.height, 1);
    record.column = (point.x + window->scroll.x) / std::max(form.cell.width, 1);
    report(event, record);
    return true;
}

bool mw_status_bar_mouse(HWND status_bar) {
    const LRESULT click = SendMessageA(status_bar, status_bar_query_mouse, 0, 0);
    const UINT message = HIWORD(click);
    if (message == WM_LBUTTONUP && !is_held()) return false;

    px_mouse_rec record{.line = mouse_status_line, .column = LOWORD(click), .form = px_form_of_object(current_screen)};
    record.double_click = message == WM_LBUTTONDBLCLK;
    record.buttons.left = record.double_click || message == WM_LBUTTONDOWN;
    if (record.buttons.left || message == WM_LBUTTONUP) {
        mw_mouse_set_press(record.buttons.left ? status_bar : nullptr, record.double_click);
    }
    px_mouse_event(record);
    return true;
}

void mw_screen_popup_request(px_form_rec* form) {
    px_mouse_right_click({.form = form ? form : px_form_of_object(current_screen)});
}

void mw_mouse_check_release() {
    if (is_held() && GetKeyState(VK_LBUTTON) >= 0) report_release();
}

bool mw_is_press(UINT message) {
    switch (message) {
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONDBLCLK:
        case WM_MBUTTONDOWN:
        case WM_MBUTTONDBLCLK:
        case WM_XBUTTONDOWN:
        case WM_XBUTTONDBLCLK:
        case WM_NCLBUTTONDOWN:
        case WM_NCLBUTTONDBLCLK:
        case WM_NCRBUTTONDOWN:
        case WM_NCRBUTTONDBLCLK:
        case WM_NCMBUTTONDOWN:
        case WM_NCMBUTTONDBLCLK:
        case WM_NCXBUTTONDOWN:
        case WM_NCXBUTTONDBLCLK: return true;
        default: return false;
    }
}

MousePress mw_press_of(const WindowMessage& event) {
    POINT place = point_of(event);
    ClientToScreen(event.window, &place);
    return {static_cast<DWORD>(GetMessageTime()), place};
}

bool mw_completes_double_click(const MousePress& first, const MousePress& second) {
    const bool in_time = second.time - first.time < GetDoubleClickTime();
    const bool near_in_width = std::abs(second.place.x - first.place.x) < GetSystemMetrics(SM_CXDOUBLECLK) / 2;
    const bool near_in_height = std::abs(second.place.y - first.place.y) < GetSystemMetrics(SM_CYDOUBLECLK) / 2;
    return in_time && near_in_width && near_in_height;
}

void mw_mouse_set_press(HWND window, bool double_click) {
    pressed_window = window;
    double_click_pending = window && double_click;
    mw_context().set(ShellFlag::mouse_held, window != nullptr);
}

void mw_mouse_window_closing(HWND window) {
    const bool taken_there = pressed_window == window || IsChild(window, pressed_window) || !IsWindow(pressed_window);
    if (!is_held() || !taken_there) return;
    report_release();
}

}  // namespace kov
