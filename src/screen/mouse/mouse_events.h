// From the driver's reports to mouse_state and the keys that stand for them.
#pragma once

#include <vector>

#include "screen/messages/status_line.h"
#include "screen/mouse/mouse_driver.h"

namespace kov {

// The driver's units in one character cell.
struct MouseDivisors {
    int line = 16;
    int column = 8;
};
inline MouseDivisors mouse_divisors;

// Takes a report into mouse_state. `key` is the MOUS or MDBL that announced it. Answers the key to deliver, or 0
// when the report tells nothing new or is the tail of a double click.
int mouse_key_for_report(int key, const scr_mouse_rec& report, bool driver_names_window, bool driver_names_element);

// A key between two clicks keeps them from being a double click.
void mouse_note_other_key();
// Forgets the buttons and the last click.
void mouse_reset_events();

void mouse_set_key_labels(const std::vector<StatusKeyRegion>& labels);

}  // namespace kov
