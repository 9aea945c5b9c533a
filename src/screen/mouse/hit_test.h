// What the pointer is on, for a driver that only knows its position.
#pragma once

#include "screen/mouse/mouse_state.h"

namespace kov {

MousePart mouse_hit_test(const element_rec& element, ScreenPoint point);

struct MouseHit {
    const element_rec* element = nullptr;
    MousePart part = MousePart::none;
};

// The visible element at a point of a window.
MouseHit mouse_find_element(const screen_rec& window, ScreenPoint point);

}  // namespace kov
