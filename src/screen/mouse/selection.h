// The selection engine of list boxes, shared by the mouse and the keyboard.
#pragma once

#include "runtime/flags.h"

namespace kov {

struct element_rec;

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

// Whether the element is to be drawn as selected, taking a selection in progress into account.
bool mouse_selection_shown(const element_rec& element);

}  // namespace kov
