// Creating, styling and destroying the window of a screen.
#include "mswin/screens/screen_window.h"

#include <windowsx.h>

#include "mswin/context.h"
#include "mswin/gdi/cursors.h"
#include "mswin/gdi/text.h"
#include "mswin/host_codes.h"
#include "mswin/menus/native_menus.h"
#include "mswin/monitors.h"
#include "mswin/shell/mdi_client.h"
#include "mswin/shell_hooks.h"
#include "objects/screen.h"
#include "px/forms/form.h"

namespace kov {
namespace {

// Until the interface has laid the form out.
constexpr int initial_size = 100;

DWORD adjusted_style(DWORD style, Flags<FormStyle> flags, bool is_dialog) {
    if (!flags.has(FormStyle::no_caption)) flags.clear(FormStyle::no_border);
    if (is_dialog) flags.set(FormStyle::no_sizing);
    if (is_dialog || flags.has(FormStyle::no_system_menu)) flags.set({FormStyle::no_maximize, FormStyle::no_minimize});

    constexpr std::pair<FormStyle, DWORD> removals[] = {
        {FormStyle::no_maximize, WS_MAXIMIZEBOX}, {FormStyle::no_minimize, WS_MINIMIZEBOX},
        {FormStyle::no_system_menu, WS_SYSMENU},  {FormStyle::no_caption, WS_CAPTION},
        {FormStyle::no_border, WS_BORDER},        {FormStyle::no_sizing, WS_THICKFRAME},
    };
    for (const auto& [flag, bits] : removals) style = flags.has(flag) ? style & ~bits : style | bits;
    return style;
}

void adjust_system_menu(HWND window, Flags<FormStyle> flags, bool is_dialog) {
    GetSystemMenu(window, TRUE);
    HMENU menu = GetSystemMenu(window, FALSE);
    bool before_removed_close = false;
    for (int position = GetMenuItemCount(menu) - 1; position >= 0; --position) {
        const UINT command = GetMenuItemID(menu, position);
        const bool unwanted = command == SC_MOVE    ? flags.has(FormStyle::no_move)
                              : command == SC_CLOSE ? flags.has(FormStyle::no_close)
                                                    : is_dialog || before_removed_close;
        before_removed_close = unwanted && command == SC_CLOSE;
        if (unwanted) DeleteMenu(menu, static_cast<UINT>(position), MF_BYPOSITION);
    }
    DrawMenuBar(window);
}

HWND create_top_level(const px_form_rec& form, const char* title) {
    const Flags<FormStyle> flags = px_form_style_flags(form);
    const bool is_dialog = px_form_is_stacked(form);
    const DWORD style = is_dialog ? WS_POPUP | DS_MODALFRAME : WS_POPUP | WS_HSCROLL | WS_VSCROLL;
    const DWORD extended = (is_dialog ? WS_EX_DLGMODALFRAME : 0) | (flags.has(FormStyle::topmost) ? WS_EX_TOPMOST : 0);
    HWND owner = flags.has(FormStyle::owned_by_frame) ? mw_context().frame_wnd : nullptr;
    const RECT area = mw_monitor_rect(owner);
    return CreateWindowExA(extended, is_dialog ? dialog_window_class : form_window_class, title,
                           adjusted_style(style, flags, is_dialog), area.left, area.top, initial_size, initial_size,
                           owner, nullptr, mw_context().instance, nullptr);
}

// Whether the client is to maximise a new child as it takes the input: it would as the active child is maximised.
bool maximised_by_client(const mw_screen_window_rec& record) {
    const Flags<FormStyle> flags = px_form_style_flags(*record.form);
    return !flags.has(FormStyle::top_level) && !record.has(ScreenWindowFlag::kept_inactive) &&
           !flags.has(FormStyle::no_maximize) && !flags.has(FormStyle::start_minimized) && mw_mdi_children_maximised();
}

// The record rides along so that the child has its icon before the client maximises it, as it does when the active
// child is maximised: the frame takes the icon for its menu bar at that moment.
//
// A child that the client would maximise is maximised from the start, hidden, so that it is laid out for that size
// and built before it shows. Maximised, it has the client restore the one that was, which would show restored and
// laid out for its smaller size, its contents blank, until this one is drawn over it: the client is held until this
// one shows, and the display keeps the picture it had.
HWND create_mdi_child(mw_screen_window_rec& record, const char* title, bool maximised) {
    const DWORD style = adjusted_style(WS_HSCROLL | WS_VSCROLL, px_form_style_flags(*record.form), false);
    const MDICREATESTRUCTA description{.szClass = form_window_class,
                                       .szTitle = title,
                                       .hOwner = mw_context().instance,
                                       .cx = initial_size,
                                       .cy = initial_size,
                                       .style = maximised ? style | WS_MAXIMIZE : style,
                                       .lParam = reinterpret_cast<LPARAM>(&record)};
    if (maximised) mw_mdi_client_hold(nullptr);
    HWND window = reinterpret_cast<HWND>(
        SendMessageA(mw_context().client_wnd, WM_MDICREATE, 0, reinterpret_cast<LPARAM>(&description)));
    if (window && maximised) mw_mdi_client_hold(window);
    if (!window) mw_mdi_client_release();
    return window;
}

// A new form window takes the focus at once, unless its screen keeps it inactive; when this program has no active
// window, the new one is made active and told of the focus itself, since Windows would not move the focus into a
// program that is in the background. A dialog takes the focus when it is activated. A child that came up maximised
// over the maximised one takes it as it is shown: taking it now, it would have the client activate it, which shows it
// before it is built.
void take_focus(const mw_screen_window_rec& record, HWND window, bool maximised) {
    HWND active = GetActiveWindow();
    if (!active || GetWindowThreadProcessId(active, nullptr) != GetCurrentThreadId()) {
        SetActiveWindow(window);
        SendMessageA(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(GetFocus()), 0);
    } else if (!record.has(ScreenWindowFlag::kept_inactive) && !maximised) {
        SetFocus(window);
    }
}

HWND create_own_window(mw_screen_window_rec& record) {
    const ShellFlagScope activating(ShellFlag::activating);
    const px_form_rec& form = *record.form;
    const std::string title = px_form_get_title(form);
    const Flags<FormStyle> flags = px_form_style_flags(form);
    const bool is_dialog = px_form_is_stacked(form);
    // A window of its own comes up in front of the frame: the frame, hidden until the first messages are taken, shows
    // first, or it would come up over the window, taking its place in front.
    if (flags.has(FormStyle::top_level)) mw_frame_menu_redraw_pending();
    const bool maximised = maximised_by_client(record);
    HWND window = flags.has(FormStyle::top_level) ? create_top_level(form, title.c_str())
                                                  : create_mdi_child(record, title.c_str(), maximised);
    if (!window) return nullptr;
    adjust_system_menu(window, flags, is_dialog);
    if (!is_dialog) take_focus(record, window, maximised);
    return window;
}

}  // namespace

mw_screen_window_rec* mw_screen_window(const px_form_rec* form) { return window_data<mw_screen_window_rec>(form); }

mw_screen_window_rec* mw_screen_window(HWND window) {
    mw_window_rec* record = mw_window_identify(window);
    return record && record->is_screen() ? static_cast<mw_screen_window_rec*>(record) : nullptr;
}

HWND mw_top_screen_window() {
    for (const screen_rec* screen = stack_top; screen; screen = screen->below) {
        if (HWND window = mw_object_window(*screen)) return window;
    }
    return nullptr;
}

bool mw_is_mdi_child(HWND window) { return IsChild(mw_context().client_wnd, window) != 0; }

int mw_form_create_window(mw_screen_window_rec& record) {
    const px_form_rec& form = *record.form;
    record.window = mw_hooks.pane_window_create(record, record.outer_window);
    if (!record.window) record.window = create_own_window(record);
    if (!record.window) return px_failed;
    if (!record.outer_window) record.outer_window = record.window;

    mw_window_attach(record.window, record);
    if (form.screen && !px_screen_is_hidden(*form.screen)) mw_hooks.screen_tooltip_add(record);
    if (mw_text_code_page() != 0) mw_window_set_text(record.window, px_form_get_title(form));
    record.cursor = mw_form_cursor(form.memo.cursor, record.cursor);
    // An MDI child has its icons from its creation, so that a maximised one shows it in the frame's bar at once.
    if (!record.icon.mw_form_icon_given(record.window)) record.icon.mw_form_icon(record.window, form.memo.picture);
    px_send(MW_HOST_FORM_WINDOW_CREATED, 0, record);
    PostMessageA(record.window, WM_UPDATEUISTATE, MAKEWPARAM(UIS_CLEAR, UISF_HIDEFOCUS), 0);
    return px_ok;
}

void mw_form_restyle(mw_screen_window_rec& record) {
    if (record.form->has(FormFlag::in_pane)) return;
    const ShellFlagScope activating(ShellFlag::activating);
    HWND window = record.window;
    const Flags<FormStyle> flags = px_form_style_flags(*record.form);
    const bool is_dialog = px_form_is_stacked(*record.form);

    SetWindowLongPtrA(window, GWL_STYLE,
                      static_cast<LONG_PTR>(adjusted_style(GetWindowStyle(window), flags, is_dialog)));
    const UINT show = record.has(ScreenWindowFlag::kept_inactive) ? 0 : SWP_SHOWWINDOW;
    SetWindowPos(window, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED | show);
    adjust_system_menu(window, flags, is_dialog);
    SendMessageA(window, WM_NCACTIVATE, GetFocus() == window || IsChild(window, GetFocus()), 0);
}

void mw_form_destroy_window(mw_screen_window_rec& record) {
    HWND window = record.window;
    if (!IsWindow(window)) return;
    const ShellFlagScope destroying(ShellFlag::destroying);
    if (mw_mdi_client_held_for() == window) mw_mdi_client_release();
    record.flags.set(ScreenWindowFlag::closing);
    const screen_rec* screen = mw_window_screen(window);
    const std::string screen_name = screen ? screen->name : std::string();

    if (!mw_hooks.pane_window_destroy(record)) {
        if (mw_is_mdi_child(window)) {
            const bool held = mw_form_let_maximised_child_go(window);
            SendMessageA(mw_context().client_wnd, WM_MDIDESTROY, reinterpret_cast<WPARAM>(window), 0);
            if (held) mw_mdi_client_release();
        } else {
            // Else Windows, finding the frame disabled, would activate another application.
            if (GetActiveWindow() == window) mw_form_activate(px_form_of_object(current_screen));
            DestroyWindow(window);
        }
    }
    if (IsWindow(window)) mw_window_prop_remove(window, WindowProperty::record);
    record.window = record.outer_window = nullptr;
    if (!screen_name.empty()) mw_hooks.screen_window_destroyed(screen_name);
}

}  // namespace kov
