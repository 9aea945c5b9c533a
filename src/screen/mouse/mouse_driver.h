// What the screen manager asks of a mouse driver, an installed function of HookKind::mouse_driver.
#pragma once

#include <cstdint>

namespace kov {

struct element_rec;
struct screen_rec;

enum class MouseDriverRequest : int {
    start = 0,  // const char*: the start argument. Answers 0 when the mouse works
    stop = 1,
    suspend = 2,
    resume = 3,
    capabilities = 4,   // answers a sum of MouseCapability
    report_prefix = 5,  // const char**: receives the bytes that begin a report in the keyboard stream
    show_pointer = 6,
    hide_pointer = 7,
    limit_pointer = 8,  // CellRect*, in pixels: the area that is about to be written
    end_limit = 9,
    poll = 10,        // int*: tenths to wait. Answers MOUS for an event, 0 for none, -1 when events arrive as keys
    take_event = 11,  // answers a key, or -1
    read_state = 12,  // scr_mouse_rec*, to be filled. A negative answer drops the event
    reset = 17,
};

enum class MouseCapability : int {
    shows_pointer = 0x1,
    reports_in_key_stream = 0x2,
    names_window = 0x4,
    names_element = 0x8,
};

// The position is on the display, in the units of sm_mouse_divisors. Under a presentation interface it is on the
// window's screen instead.
struct scr_mouse_rec {
    int y = 0;
    int x = 0;
    bool left = false;  // the button is down
    bool middle = false;
    bool right = false;
    screen_rec* window = nullptr;
    element_rec* element = nullptr;  // the one that shows the occurrence under the pointer
    bool shift = false;
    bool control = false;
    bool alt = false;
    std::uint32_t time = 0;  // milliseconds; 0 when the driver does not know
};

using MouseDriver = int(MouseDriverRequest request, void* argument);

}  // namespace kov
