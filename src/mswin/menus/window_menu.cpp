#include "mswin/menus/window_menu.h"

#include <utility>

#include "mswin/context.h"
#include "mswin/services/status_times.h"

namespace kov {
namespace {

// As the system gives a window's menu: the entries that the window's state and style allow.
void enable_entries(HMENU menu, HWND window) {
    const LONG_PTR style = GetWindowLongPtrA(window, GWL_STYLE);
    const bool maximised = IsZoomed(window) != 0;
    const bool minimised = IsIconic(window) != 0;
    const std::pair<UINT, bool> entries[] = {
        {SC_RESTORE, maximised || minimised},
        {SC_MOVE, !maximised},
        {SC_SIZE, !maximised && !minimised && (style & WS_THICKFRAME) != 0},
        {SC_MINIMIZE, !minimised && (style & WS_MINIMIZEBOX) != 0},
        {SC_MAXIMIZE, !maximised && (style & WS_MAXIMIZEBOX) != 0},
    };
    for (const auto& [command, applies] : entries)
        EnableMenuItem(menu, command, MF_BYCOMMAND | (applies ? MF_ENABLED : MF_GRAYED));
}

// A menu opened from the keyboard has its first entry chosen; on a bar, the menu of the chosen entry drops so.
void choose_first_entry() { PostMessageA(mw_context().frame_wnd, WM_KEYDOWN, VK_DOWN, 0); }

// The active MDI child when it is maximised, else null.
HWND maximised_child() {
    BOOL maximised = FALSE;
    const auto active = reinterpret_cast<HWND>(
        SendMessageA(mw_context().client_wnd, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised)));
    return maximised ? active : nullptr;
}

// Whether the frame's bar begins with the menu, as it begins with a maximised child's window menu.
bool begins_frame_bar(HMENU menu) {
    const HMENU bar = GetMenu(mw_context().frame_wnd);
    return bar && GetSubMenu(bar, 0) == menu;
}

// The bar's menu loop as the keyboard enters it, at its first entry, whose menu drops.
void open_frame_bar() {
    choose_first_entry();
    SendMessageA(mw_context().frame_wnd, WM_SYSCOMMAND, SC_KEYMENU, 0);
}

}  // namespace

bool mw_open_window_menu(HWND child) {
    HMENU menu = (GetWindowLongPtrA(child, GWL_STYLE) & WS_SYSMENU) ? GetSystemMenu(child, FALSE) : nullptr;
    if (!menu) return false;
    enable_entries(menu, child);
    if (IsZoomed(child) && begins_frame_bar(menu)) {
        open_frame_bar();
        return true;
    }
    // Below the left end of the caption, where the window's icon stands; for a maximised child whose icon the bar does
    // not show, below the bar.
    POINT corner{};
    ClientToScreen(IsZoomed(child) ? mw_context().frame_wnd : child, &corner);
    choose_first_entry();
    const StatusTimesGoOn times;
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, corner.x, corner.y, 0, child, nullptr));
    if (command != 0) PostMessageA(child, WM_SYSCOMMAND, command, 0);
    return true;
}

void mw_window_menu_loop_ended(HMENU entry_menu) {
    const HWND child = maximised_child();
    if (!child || !entry_menu || entry_menu != GetSystemMenu(child, FALSE)) return;
    MSG command{};
    const HWND frame = mw_context().frame_wnd;
    if (PeekMessageA(&command, frame, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_REMOVE | PM_NOYIELD)) {
        PostMessageA(child, WM_SYSCOMMAND, command.wParam, command.lParam);
    }
}

}  // namespace kov
