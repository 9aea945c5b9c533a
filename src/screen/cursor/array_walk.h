// Moving from one occurrence of an array to another, as the arrow and word keys do.
#pragma once

#include <optional>

#include "screen/cursor/field_search.h"

namespace kov {

enum class ArrayEnds { stop, wrap_if_circular };

// The nearest occurrence after (or before) the element's that can be entered.
std::optional<int> inp_next_occurrence(const element_rec& element, Direction direction, SearchFlags request,
                                       ArrayEnds ends);

// Scrolls as little as it takes to show an occurrence, leaving the shift offset alone.
void inp_scroll_into_view(field_rec& field, int occurrence);

// The same, and puts the cursor on a position of the occurrence's value.
void inp_goto_occurrence(field_rec& field, int occurrence, int position);

// Validates, as option IN_VALID says, and leaves the entered field for a cursor key. False when the cursor has to
// stay, or application code has moved it.
bool inp_leave_for_cursor_key();

}  // namespace kov
