// How the key reader, the input loop and the character display reach the mouse.
#pragma once

namespace kov {

enum class MouseRequest {
    start = 0,
    stop = 1,
    suspend = 2,
    resume = 3,
    show_pointer = 6,
    hide_pointer = 7,
    limit_pointer = 8,  // CellRect*: the cells about to be written
    end_limit = 9,
    poll = 10,            // int*: tenths to wait. Answers 0 no event, 1 an event, else ask the terminal
    take_event = 11,      // answers a raw key, or -1
    set_key_labels = 13,  // std::vector<StatusKeyRegion>*: the status line's key labels
    translate_key = 14,   // int*: the key. Answers the key to deliver, 0 for none
    click = 15,           // int*: the key, which may be replaced. Answers a ClickResult
    draw_pointer = 16,    // int*: the display line just composed
    reset = 17,
    continues_here,  // non-zero while the screen and element that MOUS_CONTINUE was pushed back for are current
    wants_popup,     // non-zero when the MOUS just translated is to open the pop-up menu of the character display
};

enum class ClickResult { handled = 0, consumed = 1, replaced = 2, not_mouse = 3 };

// Null until sm_mouse_init.
inline int (*mouse_hook)(MouseRequest request, void* argument) = nullptr;

}  // namespace kov
