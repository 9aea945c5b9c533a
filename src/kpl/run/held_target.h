#pragma once

#include "fields/reference.h"
#include "kpl/calc/value.h"
#include "objects/ids.h"

namespace kov {

// A target that is kept while application code runs, which may close the screen that it is on.
class HeldTarget {
public:
    HeldTarget() = default;
    explicit HeldTarget(const reference_rec& reference);

    // Null when there is no target, or no longer.
    const reference_rec* get() const {
        return reference_.kind != RefKind::none && (owner_ == 0 || obj_from_id(owner_)) ? &reference_ : nullptr;
    }

    // Does nothing without a target.
    void store(const calc_value_rec& value) const;

private:
    reference_rec reference_;
    ObjectId owner_ = 0;  // of a field or group
};

}  // namespace kov
