#include "mswin/shell/mdi_client.h"

#include <windowsx.h>

#include <optional>
#include <string>
#include <utility>

#include "mswin/boundary.h"
#include "mswin/context.h"
#include "mswin/gdi/bitmaps.h"
#include "mswin/gdi/palette.h"
#include "mswin/gdi/text.h"
#include "mswin/ini.h"
#include "mswin/input/mouse.h"
#include "mswin/monitors.h"
#include "mswin/pictures/picture.h"
#include "mswin/shell/frame_drawing.h"
#include "mswin/shell_hooks.h"
#include "runtime/boundary.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr INT_PTR client_id = 1;

// Posted to the client once its windows may reach beyond it, or no longer do.
constexpr UINT fit_scroll_bars_message = WM_APP + 1;

WNDPROC standard_procedure = nullptr;
bool fit_pending = false;
HWND held_for = nullptr;
bool client_held = false;
// Whether the hold keeps the frame from drawing: only one that shows, which the release would show else.
bool frame_held = false;
// Whether the hold took the mouse for the frame.
bool presses_held = false;

// The extent of the client's windows and the client's whole area, bars included, when the client last showed or took
// away a bar.
struct Extent {
    RECT used;
    RECT whole;
};
std::optional<Extent> last_fitted;

// Off the display first, so that the picture does not flicker against its background.
void paint_centred(HDC dc, const RECT& area, const RECT& whole) {
    const OwnedDc memory(CreateCompatibleDC(dc));
    const Bitmap sheet(CreateCompatibleBitmap(dc, width_of(area), height_of(area)));
    if (!memory || !sheet) return;
    const SelectedObject selected(memory.get(), sheet.get());
    SetViewportOrgEx(memory.get(), -area.left, -area.top, nullptr);
    FillRect(memory.get(), &area, GetSysColorBrush(COLOR_APPWORKSPACE));
    mw_bitmap_tile(mw_context().wallpaper, {}, whole, memory.get(), Wallpaper::centred);
    BitBlt(dc, area.left, area.top, width_of(area), height_of(area), memory.get(), area.left, area.top, SRCCOPY);
}

void paint_wallpaper(HWND client) {
    PAINTSTRUCT paint;
    BeginPaint(client, &paint);
    mw_paint_per_monitor(paint, [&](HDC dc, const RECT& area) {
        const SelectedPalette palette(dc);
        if (mw_context().has(ShellFlag::wallpaper_centred)) {
            paint_centred(dc, area, client_rect(client));
        } else {
            mw_bitmap_tile(mw_context().wallpaper, {}, client_rect(client), dc, Wallpaper::tiled);
        }
    });
    EndPaint(client, &paint);
}

void scroll_to_start(HWND client, int bar) {
    SCROLLINFO info{.cbSize = sizeof info, .fMask = SIF_RANGE | SIF_POS};
    if (!GetScrollInfo(client, bar, &info) || info.nPos == info.nMin) return;
    SendMessageA(client, bar == SB_HORZ ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, info.nMin), 0);
}

// Scrolls back where the windows that are left would fit, counting the room of a bar that would then go.
void tidy_scroll_position(HWND client) {
    const bool has_horizontal = (GetWindowStyle(client) & WS_HSCROLL) != 0;
    const bool has_vertical = (GetWindowStyle(client) & WS_VSCROLL) != 0;
    if (!has_horizontal && !has_vertical) return;

    RECT used{};
    for (HWND child = GetTopWindow(client); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsZoomed(child)) return;
        const RECT outer = window_rect(child);
        if (IsWindowVisible(child) && !IsIconic(child)) UnionRect(&used, &used, &outer);
    }
    const int spare_width = width_of(client_rect(client)) - width_of(used);
    const int spare_height = height_of(client_rect(client)) - height_of(used);
    const bool both_fit = spare_width + (has_vertical ? GetSystemMetrics(SM_CXVSCROLL) : 0) > 0 &&
                          spare_height + (has_horizontal ? GetSystemMetrics(SM_CYHSCROLL) : 0) > 0;
    if (has_horizontal && (both_fit || spare_width > 0)) scroll_to_start(client, SB_HORZ);
    if (has_vertical && (both_fit || spare_height > 0)) scroll_to_start(client, SB_VERT);
}

// The system works out the range of a bar that shows, and takes the bar away once every window fits; but it brings no
// bar back, so a window that later reaches beyond the client could not be scrolled to. So the client shows the bar of
// each side that a window reaches beyond, and takes away the bar of each side where they all fit, by the same rule.
// A bar that comes or goes changes the client's size, and the system then gives it its range.
void fit_scroll_bars(HWND client) {
    const DWORD style = GetWindowStyle(client);
    RECT whole = client_rect(client);
    if (style & WS_HSCROLL) whole.bottom += GetSystemMetrics(SM_CYHSCROLL);
    if (style & WS_VSCROLL) whole.right += GetSystemMetrics(SM_CXVSCROLL);

    RECT used = whole;
    for (HWND child = GetTopWindow(client); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!(GetWindowStyle(child) & WS_VISIBLE)) continue;
        // A maximised window fills the client, which shows no bars meanwhile, and takes them away itself.
        if (IsZoomed(child)) {
            last_fitted.reset();
            return;
        }
        RECT outer = window_rect(child);
        MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&outer), 2);
        UnionRect(&used, &used, &outer);
    }
    const bool wide = used.left < whole.left || used.right > whole.right;
    const bool tall = used.top < whole.top || used.bottom > whole.bottom;
    if (wide == ((style & WS_HSCROLL) != 0) && tall == ((style & WS_VSCROLL) != 0)) return;
    // Should the system see it otherwise, and change a bar again over the same windows, it is left to the system:
    // the two would take turns for ever.
    if (last_fitted && EqualRect(&last_fitted->used, &used) && EqualRect(&last_fitted->whole, &whole)) return;
    last_fitted = Extent{used, whole};
    if (wide != ((style & WS_HSCROLL) != 0)) ShowScrollBar(client, SB_HORZ, wide);
    if (tall != ((style & WS_VSCROLL) != 0)) ShowScrollBar(client, SB_VERT, tall);
}

void fit_scroll_bars_later(HWND client) {
    if (!std::exchange(fit_pending, true)) PostMessageA(client, fit_scroll_bars_message, 0, 0);
}

std::wstring text_of(HWND window) {
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The uppermost window that shows, or will once the client is let go: the one that fills the client, when it is
// maximised.
HWND uppermost_shown(HWND client) {
    HWND shown = GetTopWindow(client);
    while (shown && (!(GetWindowStyle(shown) & WS_VISIBLE) || IsIconic(shown))) shown = GetWindow(shown, GW_HWNDNEXT);
    return shown;
}

// Windows can lose track of a maximised window that was hidden and shown again around another, and then leaves it
// at its size when the client's size changes (a tool bar that came with the other window goes): it fills the client.
void fit_maximised(HWND client) {
    HWND shown = uppermost_shown(client);
    if (!shown || !IsZoomed(shown)) return;
    RECT wanted = client_rect(client);
    AdjustWindowRectEx(&wanted, static_cast<DWORD>(GetWindowLongA(shown, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongA(shown, GWL_EXSTYLE)));
    RECT now = window_rect(shown);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&now), 2);
    if (EqualRect(&now, &wanted)) return;
    SetWindowPos(shown, nullptr, wanted.left, wanted.top, width_of(wanted), height_of(wanted),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

// Whether a child other than `from` could take the activation from it: the next window goes only to one that shows
// and is enabled. With none, the system would still restore a maximised `from`, and with its drawing switched off for
// the switch: the client would keep the maximised window's picture around the restored one.
bool another_child_to_activate(HWND client, HWND from) {
    for (HWND child = GetTopWindow(client); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (child != from && IsWindowVisible(child) && IsWindowEnabled(child) && !GetWindow(child, GW_OWNER))
            return true;
    }
    return false;
}

HWND active_child(HWND client) { return reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)); }

// Switching from a maximised child, the system restores it with its drawing switched off and then maximises the next
// over it: the display keeps what the first showed where the next comes to stand, and the system takes that for the
// next one's own painting and moves it along as the next one grows: parts of the first stayed over the next for good.
// So the client is held across the switch, for the child that takes the input: its screen's activation shows it drawn
// whole, or the next wait for input lets the client go.
LRESULT switch_held(HWND client, UINT message, WPARAM wparam, LPARAM lparam) {
    if (!mw_mdi_children_maximised()) return CallWindowProcA(standard_procedure, client, message, wparam, lparam);
    const HWND from = active_child(client);
    const bool was_held = client_held;
    mw_mdi_client_hold(held_for);
    const LRESULT result = CallWindowProcA(standard_procedure, client, message, wparam, lparam);
    if (const HWND to = active_child(client); to != from) {
        mw_mdi_client_hold(to);
    } else if (!was_held) {
        mw_mdi_client_release();
    }
    return result;
}

LRESULT CALLBACK client_procedure(HWND client, UINT message, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary([&]() -> LRESULT {
        const ShellContext& context = mw_context();
        switch (message) {
            case WM_WINDOWPOSCHANGED: InvalidateRect(client, nullptr, TRUE); break;
            case WM_RBUTTONDOWN:
                mw_screen_popup_request(nullptr);
                mw_hooks.combo_close_drop_down();
                return 0;
            case WM_PAINT:
                if (!context.wallpaper) break;
                paint_wallpaper(client);
                return 0;
            case WM_ERASEBKGND:
                if (context.wallpaper) return 0;
                break;
            case WM_MDINEXT: {
                HWND from = wparam ? reinterpret_cast<HWND>(wparam)
                                   : reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0));
                if (!another_child_to_activate(client, from)) return 0;
                return switch_held(client, message, wparam, lparam);
            }
            case WM_MDIACTIVATE: return switch_held(client, message, wparam, lparam);
            case WM_HSCROLL:
            case WM_VSCROLL:
                if (context.wallpaper) InvalidateRect(client, nullptr, context.has(ShellFlag::wallpaper_centred));
                break;
            case fit_scroll_bars_message:
                fit_pending = false;
                fit_scroll_bars(client);
                return 0;
            default: break;
        }
        const LRESULT result = CallWindowProcA(standard_procedure, client, message, wparam, lparam);
        if (message == WM_MDIDESTROY) {
            fit_maximised(client);
            tidy_scroll_position(client);
            fit_scroll_bars_later(client);
            mw_frame_title_refresh();
        } else if (message == WM_SIZE) {
            fit_maximised(client);
            fit_scroll_bars_later(client);
        }
        return result;
    });
}
KOV_BOUNDARY(0)

// A frame that draws nothing counts as hidden wherever the window system looks for the window under the mouse: a press
// on it would go to the window behind it, another program's or the desktop's, which would take the front from this
// program. While the frame is in front and no window has the mouse, the frame takes the mouse until the hold ends, and
// presses meanwhile do nothing. (A box or a menu of the window system's own that comes up takes the mouse from it.)
void hold_presses(HWND frame) {
    if (GetCapture() || GetForegroundWindow() != frame) return;
    SetCapture(frame);
    presses_held = true;
}

void release_presses(HWND frame) {
    if (std::exchange(presses_held, false) && GetCapture() == frame) ReleaseCapture();
}

}  // namespace

HWND mw_create_mdi_client(HWND frame) {
    constexpr DWORD style = WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN | WS_VSCROLL | WS_HSCROLL | MDIS_ALLCHILDSTYLES;
    CLIENTCREATESTRUCT description{.hWindowMenu = nullptr, .idFirstChild = first_screen_window_id};
    const RECT area = client_rect(frame);
    HWND client = CreateWindowExA(WS_EX_CLIENTEDGE, "mdiclient", nullptr, style, 0, 0, width_of(area), height_of(area),
                                  frame, reinterpret_cast<HMENU>(client_id), mw_context().instance, &description);
    if (!client) return nullptr;
    standard_procedure = SubclassWindow(client, client_procedure);
    // The styles let the client scroll its windows; its bars show only when the windows reach beyond it. It would
    // take them away only once it first works out its windows' extent, after the frame has been laid out and painted
    // with them.
    ShowScrollBar(client, SB_BOTH, FALSE);
    return client;
}

void mw_client_window_placed(HWND window, const WINDOWPOS& position) {
    HWND client = mw_context().client_wnd;
    constexpr UINT unplaced = SWP_NOMOVE | SWP_NOSIZE;
    const bool placed = (position.flags & unplaced) != unplaced || (position.flags & (SWP_SHOWWINDOW | SWP_HIDEWINDOW));
    if (placed && client && GetParent(window) == client) fit_scroll_bars_later(client);
}

void mw_frame_title_refresh() {
    const ShellContext& context = mw_context();
    if (!IsWindow(context.frame_wnd) || !IsWindow(context.client_wnd)) return;
    HWND shown = uppermost_shown(context.client_wnd);
    const UINT code_page = mw_text_code_page();
    std::wstring title = mw_multibyte_to_wide(code_page != 0 ? code_page : CP_ACP, context.frame_title);
    if (shown && IsZoomed(shown)) title += L" - [" + text_of(shown) + L"]";
    // Past the frame's own procedure, whose MDI handling would keep all of it as the frame's own title.
    if (title == text_of(context.frame_wnd)) return;
    mw_frame_text_set(context.frame_wnd, [&] {
        return DefWindowProcW(context.frame_wnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(title.c_str()));
    });
}

void mw_mdi_client_print_background(HDC dc) {
    const ShellContext& context = mw_context();
    const RECT area = client_rect(context.client_wnd);
    if (!context.wallpaper) {
        FillRect(dc, &area, reinterpret_cast<HBRUSH>(GetClassLongPtrA(context.client_wnd, GCLP_HBRBACKGROUND)));
        return;
    }
    const SelectedPalette palette(dc);
    if (context.has(ShellFlag::wallpaper_centred)) {
        paint_centred(dc, area, area);
    } else {
        mw_bitmap_tile(context.wallpaper, {}, area, dc, Wallpaper::tiled);
    }
}

void mw_load_client_wallpaper() {
    ShellContext& context = mw_context();
    const std::string name = mw_ini_get(ini_options, "MDIWallpaperPixmap");
    if (name.empty()) return;
    context.wallpaper = mw_picture_to_bitmap(name).release();
    context.set(ShellFlag::wallpaper_centred, equals_caseless(mw_ini_get(ini_options, "MDIWallpaperStyle"), "Center"));
    InvalidateRect(context.client_wnd, nullptr, TRUE);
}

void mw_mdi_client_hold(HWND shown_next) {
    held_for = shown_next;
    if (std::exchange(client_held, true)) return;
    HWND frame = mw_context().frame_wnd;
    frame_held = IsWindowVisible(frame) != 0;
    if (!frame_held) return;
    hold_presses(frame);
    SendMessageA(frame, WM_SETREDRAW, FALSE, 0);
}

HWND mw_mdi_client_held_for() { return client_held ? held_for : nullptr; }

bool mw_mdi_client_held() { return client_held; }

void mw_mdi_client_release() {
    held_for = nullptr;
    if (!std::exchange(client_held, false)) return;
    HWND frame = mw_context().frame_wnd;
    // Named while the frame draws nothing, the window that shows next is never seen under another's name.
    mw_frame_title_refresh();
    if (std::exchange(frame_held, false)) {
        SendMessageA(frame, WM_SETREDRAW, TRUE, 0);
        release_presses(frame);
    }
    // The frame's bars paint over what the display kept, unerased, so that they never show blank; the client's windows
    // have changed under them.
    RedrawWindow(frame, nullptr, nullptr, RDW_INVALIDATE | RDW_FRAME | RDW_ALLCHILDREN);
    RedrawWindow(mw_context().client_wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}

void mw_frame_draw_bars() {
    const ShellContext& context = mw_context();
    RedrawWindow(context.frame_wnd, nullptr, nullptr, RDW_UPDATENOW | RDW_NOCHILDREN);
    // The tool bars and the status line, around the client.
    for (HWND bar = GetWindow(context.frame_wnd, GW_CHILD); bar; bar = GetWindow(bar, GW_HWNDNEXT)) {
        if (bar != context.client_wnd) RedrawWindow(bar, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    }
}

bool mw_mdi_children_maximised() {
    BOOL maximised = FALSE;
    SendMessageA(mw_context().client_wnd, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised));
    return maximised != FALSE;
}

}  // namespace kov
