// Turns the window system's mouse messages into mouse keys, and serves the screen manager as its mouse driver.
#pragma once

#include "px/input/queue.h"

namespace kov {

struct px_form_rec;

// The line of a click on the status bar.
inline constexpr int mouse_status_line = 255;

struct px_mouse_rec {
    int line = 0;    // cells, for a click on the form itself
    int column = 0;  // in a text control: the character, from 1
    px_form_rec* form = nullptr;
    px_field_rec* field = nullptr;
    box_rec* tab_control = nullptr;  // whose tabs were hit
    int occurrence = 0;              // from 1, in a window that shows several
    int wrap_offset = 0;             // in a word-wrapped text
    bool double_click = false;
    MouseButtons buttons;

    bool operator==(const px_mouse_rec&) const = default;
};

int px_mouse_event(const px_mouse_rec& event);
// Asks for the pop-up menu.
void px_mouse_right_click(px_mouse_rec event);

// A button has been held on one object since it was pressed.
bool px_mouse_is_dragging();
bool px_mouse_button_held();

void px_mouse_install_driver();
void px_mouse_set_target(const element_rec* element);
bool px_mouse_is_target(int field_number, const element_rec& element);

}  // namespace kov
