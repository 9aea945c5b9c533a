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

// Whether a mouse message is a press of any button, a double click's second press too, in the client area or not.
bool mw_is_press(UINT message);

// The press that a button message at hand reports, by its own time and place, not by when it is handled.
MousePress mw_press_of(const WindowMessage& event);
// Whether `second` makes a double click of `first`, by the window system's rule: pressed within the double-click time
// of it, and within the double-click rectangle around it.
bool mw_completes_double_click(const MousePress& first, const MousePress& second);

// The left button is pressed in the window and held there; null once it is up. Held after a double click, the
// pointer's moves and the release that other windows take are not reported: the double click may have opened a window
// under the pointer, whose fields took no press.
void mw_mouse_set_press(HWND window, bool double_click);
// Reports the release of a left button that went up where we could not see it.
void mw_mouse_check_release();
// A window is going. When the press of the left button was taken in it, in a window inside it, or in a window that
// has gone already (a screen's controls may go before the screen's window), the press ends there: the window system
// need never report its release, and the pointer moved with the button still down then drags nothing until the next
// press. A press held in any other window goes on.
void mw_mouse_window_closing(HWND window);

}  // namespace kov
