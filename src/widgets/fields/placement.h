// The place of a control in its form's contents, whatever the form's scroll position.
#pragma once

#include <windows.h>

#include "px/geometry.h"

namespace kov {

PixelSize wc_window_get_size(HWND window);
void wc_window_set_size(HWND window, PixelSize size);

// For a child of a screen window.
PixelPoint wc_window_get_pos(HWND window);
void wc_window_move(HWND window, PixelPoint point);

// Has the window painted again; for a transparent one, what lies behind it first.
void wc_window_repaint(HWND window);

// Sets and clears bits of GWL_STYLE or GWL_EXSTYLE, unless they are so already.
void wc_window_change_style(HWND window, int index, DWORD set, DWORD clear);
inline DWORD wc_window_style(HWND window) { return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)); }

}  // namespace kov
