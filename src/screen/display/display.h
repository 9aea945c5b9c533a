// The character display: its size, what on it is out of date, and the painting of its lines. With a display hook
// installed only the bookkeeping runs and nothing is painted.
//
// Display lines 0 to usable_lines - 1 hold the windows; line `usable_lines`, the last, stands for the status line
// wherever the terminal shows it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace kov {

struct screen_rec;

// Room for the largest display, 254 by 254, and its status line.
constexpr int display_capacity = 256;

// The columns of a display line that must be painted again, bounds included.
struct DirtyRange {
    int first = display_capacity - 1;
    int last = 0;

    bool clean() const { return first > last; }
};

// The line being composed. The terminal reads it when it is told to write a segment.
struct ComposedLine {
    std::array<char, display_capacity> text{};
    std::array<uint32_t, display_capacity> attributes{};
};

struct DisplayState {
    int total_lines = 25;   // of the terminal
    int usable_lines = 24;  // left for windows by the status line and the key labels
    int columns = 80;
    int status_line = 25;  // the terminal line of the status line, counted from 1

    bool output_suspended = false;  // nothing is written or cleared
    bool full_repaint = false;      // every line is composed from the base screen upwards
    bool clear_pending = false;     // some window waits for its deferred clear (win_clear_area)

    // Where the terminal's cursor was last put, or has been carried by output; -1 when unknown.
    int cursor_line = -1;
    int cursor_column = -1;

    std::array<DirtyRange, display_capacity> dirty{};
    ComposedLine line;

    int last_line() const { return usable_lines; }
    void forget_cursor() { cursor_line = cursor_column = -1; }
};

extern DisplayState display_state;

// Takes the size and the character tables from the video setup and starts with a clean display. Called at start-up
// and whenever another video file has been loaded.
void scr_init_display();

// The terminal line of a display line, and the reverse; they differ when the status line is not the last one.
int scr_terminal_line(int display_line);
int scr_display_line(int terminal_line);

// Composes and writes the dirty part of a display line and leaves the line clean. Picks up pending marks first.
void scr_paint_line(int line);
// Paints every line in turn, the status line last.
void scr_paint_display();
// The characters that the windows show on a display line, also under a display hook. Nothing is painted.
std::string scr_display_line_text(int line);

// Clears the terminal and forgets its cursor and attribute.
void scr_reset_display();
// Clears the terminal, the dirty ranges and the status line's text.
void scr_clear_display();

// Takes the window's columns out of the dirty ranges and flags it for the deferred clear instead.
void win_clear_area(screen_rec& window);
// The topmost window that shows the display position, or null.
screen_rec* win_at_display_position(int line, int column);

// The attribute of a border, from a screen's style byte and window attribute.
uint32_t rt_border_attribute(uint8_t style, uint32_t window_attribute);

}  // namespace kov
