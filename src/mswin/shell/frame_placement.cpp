#include "mswin/shell/frame_placement.h"

#include <cstdio>
#include <optional>
#include <utility>

#include "mswin/boundary.h"
#include "mswin/context.h"
#include "mswin/ini.h"
#include "mswin/monitors.h"
#include "mswin/shell/frame_drawing.h"
#include "runtime/boundary.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr const char* state_key = "StartupState";
constexpr const char* size_key = "NormalSize";
constexpr const char* position_key = "NormalPosition";
constexpr const char* icon_position_key = "IconPosition";

bool save_on_exit = false;
bool show_pending = false;
// The frame is its program's active window but not in front, and painted itself inactive: it showed so, or was made
// active behind the window in front. Once it comes to the front it is told that it is active. When its program comes
// to the front, the window system need neither tell a window that is active already nor move it, so that no message
// may come: while the frame waits for the front, a timer looks for it there.
bool activation_owed = false;
constexpr UINT front_watch_interval = 100;  // milliseconds
// Where the frame shows; with none, it shows by the program's show command.
std::optional<WINDOWPLACEMENT> placement_to_show;

std::optional<POINT> read_pair(const char* key) {
    POINT pair{};
    if (std::sscanf(mw_ini_get(ini_options, key).c_str(), "%9ld %9ld", &pair.x, &pair.y) != 2) return std::nullopt;
    return pair;
}

std::string pair_text(long first, long second) { return std::to_string(first) + " " + std::to_string(second); }

int show_command() {
    std::string state = mw_ini_get(ini_options, state_key);
    if (state.empty()) state = mw_ini_get(ini_options, "StartupSize", "Normal");
    if (state.empty()) return mw_context().cmd_show;
    if (to_lower(state.front()) != 'm') return SW_SHOWNORMAL;
    return equals_caseless(state, "Maximized") ? SW_SHOWMAXIMIZED : SW_SHOWMINNOACTIVE;
}

// Gives the hidden frame the place that it has maximised on the monitor of its normal place, as the window system
// puts it there: the work area, with the sizing border outside it.
void place_as_maximised(HWND frame, const RECT& normal) {
    MONITORINFO monitor{.cbSize = sizeof monitor};
    if (!GetMonitorInfoA(MonitorFromRect(&normal, MONITOR_DEFAULTTONEAREST), &monitor)) return;
    RECT maximised = monitor.rcWork;
    // Without its border the caption counts as inside.
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(frame, GWL_STYLE)) & ~static_cast<DWORD>(WS_BORDER);
    AdjustWindowRectEx(&maximised, style, FALSE, static_cast<DWORD>(GetWindowLongPtrA(frame, GWL_EXSTYLE)));
    SetWindowPos(frame, nullptr, maximised.left, maximised.top, maximised.right - maximised.left,
                 maximised.bottom - maximised.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Whether a window shown by that command becomes the active window. A frame started minimised, for one, leaves the
// front to the program that has it.
bool activates(UINT command) {
    switch (command) {
        case SW_HIDE:
        case SW_MINIMIZE:
        case SW_SHOWNOACTIVATE:
        case SW_SHOWMINNOACTIVE:
        case SW_SHOWNA: return false;
        default: return true;
    }
}

void CALLBACK watch_for_front(HWND, UINT, UINT_PTR, DWORD) try {
    mw_within_boundary([] { mw_frame_catch_up_activation(); });
}
KOV_BOUNDARY_VOID

// A minimised frame is not watched: the restore that brings it back moves it, and its move pays the debt or watches
// again. A frame that is gone owes nothing.
void owe_activation(bool owed) {
    HWND frame = mw_context().frame_wnd;
    if (!frame) {
        activation_owed = false;
        return;
    }
    activation_owed = owed;
    if (owed && !IsIconic(frame)) {
        SetTimer(frame, mw_front_watch_timer, front_watch_interval, watch_for_front);
    } else {
        KillTimer(frame, mw_front_watch_timer);
    }
}

void rewrite(const char* key, const std::string& value) {
    constexpr const char* absent = "Dummy";
    if (mw_ini_get(ini_options, key, absent) != absent) mw_ini_put(ini_options, key, value);
}

}  // namespace

void mw_frame_restore_placement() {
    HWND frame = mw_context().frame_wnd;
    save_on_exit = mw_option_begins_with("SaveStateOnExit", "y");
    show_pending = true;
    placement_to_show.reset();
    WINDOWPLACEMENT placement{.length = sizeof placement};
    if (!GetWindowPlacement(frame, &placement)) return;

    RECT& normal = placement.rcNormalPosition;
    if (const std::optional<POINT> size = read_pair(size_key)) {
        normal.right = normal.left + size->x;
        normal.bottom = normal.top + size->y;
    }
    if (const std::optional<POINT> corner = read_pair(position_key)) {
        OffsetRect(&normal, corner->x - normal.left, corner->y - normal.top);
    }
    if (const std::optional<POINT> corner = read_pair(icon_position_key)) {
        placement.flags |= WPF_SETMINPOSITION;
        placement.ptMinPosition = *corner;
    }
    // Placed at once, so that the windows made before it shows have their sizes and monitor; one that shows maximised
    // has that size already, so that its first screens are laid out and placed in the client that they show in.
    placement.showCmd = SW_HIDE;
    SetWindowPlacement(frame, &placement);
    placement.showCmd = static_cast<UINT>(show_command());
    if (placement.showCmd == SW_SHOWMAXIMIZED) place_as_maximised(frame, normal);
    placement_to_show = placement;
}

bool mw_frame_show() {
    if (!std::exchange(show_pending, false)) return false;
    HWND frame = mw_context().frame_wnd;
    const UINT command = placement_to_show ? placement_to_show->showCmd : static_cast<UINT>(mw_context().cmd_show);
    // Its first screen made it the active window while it was hidden, when it was not yet in front (under Wine it then
    // took itself for inactive), and showing it does not activate it again. So a frame that shows active is told first,
    // without painting, that it is the active window in front, and paints itself so once, as it shows.
    const bool active = GetActiveWindow() == frame;
    if (activates(command) && active) SendMessageA(frame, WM_NCACTIVATE, TRUE, mw_caption_unpainted);
    if (placement_to_show) {
        SetWindowPlacement(frame, &*placement_to_show);
    } else {
        ShowWindow(frame, static_cast<int>(command));
    }
    // One that shows behind the window in front, as one started minimised does, shows inactive until it comes there.
    owe_activation(active && GetForegroundWindow() != frame);
    if (activation_owed && activates(command)) SendMessageA(frame, WM_NCACTIVATE, FALSE, 0);
    return true;
}

void mw_frame_activation_changed(bool active) {
    // Until the frame shows, its show decides.
    if (show_pending) return;
    owe_activation(active && GetForegroundWindow() != mw_context().frame_wnd);
}

void mw_frame_catch_up_activation() {
    HWND frame = mw_context().frame_wnd;
    if (!activation_owed) return;
    if (GetForegroundWindow() != frame) {
        // Still owed: watched again once the frame is no longer minimised, and no longer once it is.
        owe_activation(true);
        return;
    }
    owe_activation(false);
    if (GetActiveWindow() == frame) SendMessageA(frame, WM_NCACTIVATE, TRUE, 0);
}

void mw_frame_save_placement() {
    HWND frame = mw_context().frame_wnd;
    // A frame that never showed holds nothing of the user's, and a hidden one to show maximised already has that size.
    WINDOWPLACEMENT placement{.length = sizeof placement};
    if (!save_on_exit || show_pending || !GetWindowPlacement(frame, &placement)) return;

    const RECT& normal = placement.rcNormalPosition;
    rewrite(state_key, IsIconic(frame) ? "Minimized" : IsZoomed(frame) ? "Maximized" : "Normal");
    rewrite(size_key, pair_text(width_of(normal), height_of(normal)));
    rewrite(position_key, pair_text(normal.left, normal.top));
    rewrite(icon_position_key, pair_text(placement.ptMinPosition.x, placement.ptMinPosition.y));
}

}  // namespace kov
