// The background of a screen window, and the colours that it hands to its controls.
#pragma once

#include "mswin/screens/screen_window.h"

namespace kov {

// Each takes its part of the record from the form again.
void mw_form_font(mw_screen_window_rec& record);
void mw_form_background(mw_screen_window_rec& record);
void mw_form_wallpaper(mw_screen_window_rec& record);
bool mw_form_wants_3d(const px_form_rec& form);

void mw_form_paint(mw_screen_window_rec& record);
void mw_form_erase_background(mw_screen_window_rec& record, HDC dc);

// Answers a WM_CTLCOLOR message for a control, or for a part of it such as a combo box's list. Null leaves it to
// Windows.
HBRUSH mw_control_colors(const mw_window_rec& control, HDC dc);

}  // namespace kov
