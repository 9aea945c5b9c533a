// The scroll bars of a screen window whose contents are larger than it is.
#pragma once

#include "mswin/screens/screen_window.h"

namespace kov {

// What the bar that scrolls along an axis takes from the other one; its border lies on the window's.
int scroll_bar_room(Axis axis);

// Sets the bars for the recorded size of the contents. Dialogs have none.
void mw_form_scrollbars_reset(mw_screen_window_rec& record);

// After the window's size has changed: sets the bars and, if the user changed it, tells the interface.
void mw_form_scrollbars_sync(mw_screen_window_rec& record);

// An SB_ request of one of the bars.
void mw_form_scroll(mw_screen_window_rec& record, Axis axis, int request);

// Moves the contents and the thumbs.
void mw_form_scroll_to(mw_screen_window_rec& record, PixelPoint position);

}  // namespace kov
