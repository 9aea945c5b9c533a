// The selection engine of list boxes, shared by the mouse and the keyboard.
#pragma once

#include <span>

#include "runtime/flags.h"

namespace kov {

struct element_rec;
struct field_rec;

enum class SelectStep : unsigned {
    anchor = 0x01,     // start a gesture on this occurrence
    finish = 0x02,     // apply the range, with validation, and go idle
    redisplay = 0x04,  // show the range as it would be applied
    only = 0x10,       // select this occurrence and no other
    toggle = 0x20,
    extend = 0x40,  // from the field's stored anchor to this occurrence
};

// Works on the occurrence that the element shows. Finishing runs validation functions.
void mouse_select(element_rec& element, Flags<SelectStep> steps);

// Makes exactly these occurrences of a list box the selected ones, as a gesture would: the window system's own list
// reports its selection this way. Validation functions run.
void mouse_select_occurrences(field_rec& field, std::span<const int> occurrences);

// The rest of a gesture of the mouse.

// A press on an entry: Shift extends, Ctrl toggles. The gesture lasts until the button is released.
void mouse_start_selection(element_rec& element);
// The pointer has been dragged onto another entry.
void mouse_drag_selection(element_rec& element);
// The field of the gesture in progress; null when there is none.
field_rec* mouse_selection_field();
// Applies the gesture in progress, or drops it.
void mouse_finish_selection();
void mouse_cancel_selection();

// Whether the element is to be drawn as selected, taking a selection in progress into account.
bool mouse_selection_shown(const element_rec& element);

}  // namespace kov
