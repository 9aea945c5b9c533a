#include "mswin/menus/window_menu.h"

#include <utility>

#include "mswin/context.h"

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

// A menu opened from the keyboard has its first entry chosen.
void choose_first_entry() { PostMessageA(mw_context().frame_wnd, WM_KEYDOWN, VK_DOWN, 0); }

}  // namespace

bool mw_open_window_menu(HWND child) {
    HMENU menu = (GetWindowLongPtrA(child, GWL_STYLE) & WS_SYSMENU) ? GetSystemMenu(child, FALSE) : nullptr;
    if (!menu) return false;
    enable_entries(menu, child);
    // Below the left end of the caption, where the window's icon stands; for a maximised child, which shows its icon
    // first on the frame's bar, below the bar.
    POINT corner{};
    ClientToScreen(IsZoomed(child) ? mw_context().frame_wnd : child, &corner);
    choose_first_entry();
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RETURNCMD, corner.x, corner.y, 0, child, nullptr));
    if (command != 0) PostMessageA(child, WM_SYSCOMMAND, command, 0);
    return true;
}

}  // namespace kov
