// The place and the size of a screen window. Places are in the MDI client for its children, else on the display.
#pragma once

#include "mswin/screens/screen_window.h"

namespace kov {

// The top left corner of the window itself, whether minimised, maximised or neither.
PixelPoint mw_window_corner(HWND window);
PixelPoint mw_form_outer_corner(const mw_screen_window_rec& record);
PixelPoint mw_form_client_origin(const mw_screen_window_rec& record);

// What the client area measures without scroll bars.
PixelSize mw_form_client_size(HWND window);

// A window that is minimised or maximised only takes its first place and size, for when it is restored.
void mw_form_move(mw_screen_window_rec& record, PixelPoint corner);
// `with_bars`: the size is what `mw_form_client_size` measured, which holds the scroll bars' room; else the bars that
// the contents call for are added to it.
void mw_form_resize(mw_screen_window_rec& record, PixelSize client_size, bool with_bars = false);

// The display of the frame; or the MDI client, which sets no limit (-1 by -1) while a dialogue runs.
PixelRect mw_form_area(bool of_display);

}  // namespace kov
