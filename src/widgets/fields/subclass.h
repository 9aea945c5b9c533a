// The procedure through which every field's control, and its inner windows, report the mouse, scrolling and focus.
#pragma once

#include <windows.h>

#include "mswin/window_records.h"

namespace kov {

struct wc_control_rec;

// Attaches the record to the window and puts the common procedure in front of the window's own. Both end by themselves
// when the window is destroyed.
void wc_subclass_control(HWND window, wc_control_rec& control);

// The same with any record and procedure, which passes messages on through `wc_call_previous`.
void wc_subclass_window(HWND window, mw_window_rec& record, WNDPROC procedure);
// The window's own procedure, past the subclass. The answer to WM_SETCURSOR gives the screen's pointer a chance.
LRESULT wc_call_previous(const WindowMessage& event);

// The filter of menu and dialog messages; true swallows the message.
bool wc_help_key_filter(const MSG& message, int filter_code);

}  // namespace kov
