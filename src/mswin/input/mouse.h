// From mouse messages to the interface's mouse records.
#pragma once

#include "mswin/window_records.h"

namespace kov {

// A mouse message of a field's control or of a tab control; `event.window` may be one of its inner windows.
void mw_field_mouse(mw_window_rec& control, const WindowMessage& event);

// The same on the screen itself and on the status bar. True when it was reported.
bool mw_screen_mouse(px_form_rec& form, const WindowMessage& event);
bool mw_status_bar_mouse(HWND status_bar);

// Asks for the pop-up menu of a form, or for null of the current one.
void mw_screen_popup_request(px_form_rec* form);

// Reports the release of a left button that went up where we could not see it.
void mw_mouse_check_release();
// A window that may hold the press of the left button is going: the press ends there. The window system need never
// report its release, and the pointer moved with the button still down then drags nothing until the next press.
void mw_mouse_end_press_in_closing_window();

}  // namespace kov
