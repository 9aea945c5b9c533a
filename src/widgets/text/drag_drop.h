// OLE drag and drop of text: selected text is dragged out of text fields, and text from any program is dropped
// into them, arriving as typed keys so that it is validated like typing.
#pragma once

#include <windows.h>

namespace kov {

struct wc_control_rec;

// Lets OLE drop text on the window. The drop target is one for all windows, made on first use.
HRESULT wc_drop_target_register(HWND window);
// At COM's shut-down: the drop target is let go.
void wc_drop_target_release();

// A press of the left button at `point` (client coordinates) on the control's selected text drags it. True when a
// drag ran, which took the press; false when the press is the control's own.
bool wc_drag_text_start(wc_control_rec& control, POINT point);

// The dropped text's opcodes.
void wc_install_drag_drop();

}  // namespace kov
