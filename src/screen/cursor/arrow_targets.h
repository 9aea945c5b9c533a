// Which field an arrow key leads to, by the options IN_VARROW and IN_HARROW. The current screen must have a current
// element and an up-to-date cursor position. Nothing is changed.
#pragma once

#include <optional>

#include "screen/cursor/field_search.h"

namespace kov {

struct ArrowTarget {
    FieldPosition position;
    std::optional<int> offset;  // in the field's value; without one, the field's usual starting place
    bool sets_mode = false;     // any menu field turns menu mode on, not only one that is protected
};

std::optional<ArrowTarget> inp_vertical_target(Direction direction, SearchFlags request);
std::optional<ArrowTarget> inp_horizontal_target(Direction direction, SearchFlags request);

}  // namespace kov
