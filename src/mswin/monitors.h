#pragma once

#include <windows.h>

#include <functional>

namespace kov {

void mw_count_monitors();

// The monitor nearest to a window; for null, to the topmost screen or else the frame.
RECT mw_monitor_rect(HWND window);

// Paints once, or once for each monitor where they may differ in their colours.
void mw_paint_per_monitor(const PAINTSTRUCT& paint, const std::function<void(HDC dc, const RECT& area)>& paint_area);

inline int width_of(const RECT& rect) { return rect.right - rect.left; }
inline int height_of(const RECT& rect) { return rect.bottom - rect.top; }

inline RECT client_rect(HWND window) {
    RECT rect{};
    GetClientRect(window, &rect);
    return rect;
}

inline RECT window_rect(HWND window) {
    RECT rect{};
    GetWindowRect(window, &rect);
    return rect;
}

// The corner at which something of that size lies in the middle of `area`.
inline POINT centred_in(const RECT& area, int width, int height) {
    return {area.left + (width_of(area) - width) / 2, area.top + (height_of(area) - height) / 2};
}

}  // namespace kov
