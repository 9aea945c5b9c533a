// The fields that a field or group names as coming next or before (NEXTFLD and PREVFLD).
#pragma once

#include <optional>

#include "screen/cursor/field_search.h"

namespace kov {

// Either is missing when it is not given or names nothing on the current screen.
struct NextFieldTargets {
    std::optional<FieldPosition> main;
    std::optional<FieldPosition> alternate;
};

// The targets of the field at `from`, or those of the current group when `of_group` is set and there is one.
NextFieldTargets inp_next_field_targets(FieldPosition from, Direction direction, bool of_group);

// The same position by the element that shows the occurrence, or the nearest one when it is scrolled off. Nothing
// when the field cannot have that occurrence.
std::optional<FieldPosition> inp_normalise_position(FieldPosition position);

}  // namespace kov
