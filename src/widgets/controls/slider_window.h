// The window class of scales: an edit control that shows a number, beside a trackbar. Each follows the other. The
// window's text and font are the edit control's, and its colours those that its parent gives for WM_CTLCOLOREDIT.
#pragma once

#include <windows.h>

#include "widgets/controls/slider_scale.h"

namespace kov {

// WM_CREATE takes a SliderScale, and fails without one.
inline constexpr const char* slider_window_class = "ThalvenSlider";

// The codes of the WM_COMMAND by which a slider tells its parent that the user has changed its text.
inline constexpr int slider_scroll_ended = 1;
inline constexpr int slider_moved_without_focus = 2;

inline constexpr int slider_edit_id = 100;
inline constexpr int slider_bar_id = 101;

void wc_slider_register_class(HINSTANCE instance);
void wc_slider_set_scale(HWND slider, const SliderScale& scale);

}  // namespace kov
