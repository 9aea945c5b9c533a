// Where the pointer and the buttons were at the last MOUS or MDBL.
#pragma once

#include <cstdint>

namespace kov {

struct element_rec;
struct screen_rec;

struct MouseButton {
    bool down = false;
    bool pressed = false;   // by this event
    bool released = false;  // by this event
};

// What of an element the pointer is on.
enum class MousePart {
    none = -1,
    text = 0,
    group_marker = 1,
    scroll_up = 2,
    scroll_down = 3,
    shift_left = 4,
    shift_right = 5,
    scroll_bar = 6,
    shift_bar = 7,
    drop_down = 8,
};

struct ScreenPoint {
    int line = 0;
    int column = 0;
};

struct MouseState {
    // Null when there is none under the pointer, or it has been closed since.
    screen_rec* window() const;
    element_rec* element() const;
    // The pointer in the lines and columns of a screen.
    ScreenPoint point_on(const screen_rec& screen) const;

    // The left and the middle button do the same on bars and marks.
    bool fresh_press() const { return left.pressed || middle.pressed; }
    bool held() const { return left.down || middle.down; }
    bool let_go() const { return left.released || middle.released; }

    int line = 0;  // of the display
    int column = 0;
    MouseButton left;
    MouseButton middle;
    MouseButton right;
    bool shift = false;
    bool control = false;
    bool alt = false;
    std::uint32_t time = 0;

    std::int32_t window_handle = 0;
    int field_number = 0;
    MousePart part = MousePart::none;
};

inline MouseState mouse_state;

// For drags: reads keys until the next MOUS. False when the drag has to be given up instead, because the application
// is closing or the current screen has changed.
bool mouse_wait_for_event();

}  // namespace kov
