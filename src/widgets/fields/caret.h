#pragma once

#include <windows.h>

#include "px/geometry.h"

namespace kov {

struct wc_control_rec;

// Gives the window a new, hidden caret. On a display with a palette it is made to stand out from the background of
// `control`, which may be null.
void wc_caret_make(const wc_control_rec* control, HWND window, PixelSize size);

// Adds the opcodes of the caret.
void wc_install_caret();

}  // namespace kov
