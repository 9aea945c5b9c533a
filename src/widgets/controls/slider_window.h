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

// The messages of the class besides those of every window.
inline constexpr UINT slider_lay_out = WM_USER;            // W: the edit box's height. Answers the height used.
inline constexpr UINT slider_edit_height = WM_USER + 1;    // answers the edit box's window height
inline constexpr UINT slider_lay_out_again = WM_USER + 5;  // posted by the slider itself
inline constexpr UINT slider_edit_window = WM_USER + 6;    // answers the edit box
// W: one of the three below; L: the value. A range that the bar cannot hold leaves it as it was.
inline constexpr UINT slider_set_parameter = WM_USER + 7;
inline constexpr WPARAM slider_precision = 1;   // L: the number of decimal places
inline constexpr WPARAM slider_low_bound = 2;   // L: points to a float
inline constexpr WPARAM slider_high_bound = 3;  // L: points to a float

void wc_slider_register_class(HINSTANCE instance);
void wc_slider_set_scale(HWND slider, const SliderScale& scale);

}  // namespace kov
