// What the mouse keys do in the input loop. All of it works from mouse_state and may run application code.
#pragma once

#include "screen/mouse/mouse_hook.h"

namespace kov {

struct element_rec;

ClickResult mouse_handle_click(int& key);

// A button event on the text of an element of the current screen. Answers the key that it stands for, or 0.
int mouse_click_element(element_rec& element);
// Whether the cursor is still on the field for which MOUS_CONTINUE was pushed back.
bool mouse_click_continues();

// A press on the marks and bars around an element of the current screen. Answers a key, or 0.
int mouse_click_decoration(element_rec& element);

// The position in the element's value that the pointer is on.
int mouse_position_in(const element_rec& element);
// Whether the screen manager, not a window system's list, follows a selection in the element.
bool mouse_selects_in(const element_rec& element);

}  // namespace kov
