// References as statements write them.
#pragma once

#include <optional>
#include <string_view>

#include "kpl/calc/reference.h"

namespace kov {

struct WrittenReference : calc_ref_rec {
    // The subscript, which for a declaration is the number of occurrences.
    int occurrence() const { return subscript == Subscript::one && subscript_number != 0 ? subscript_number : 1; }

    std::string_view text;
};

// Parses the reference at the cursor without looking it up, and skips the blanks on both sides.
std::optional<WrittenReference> dm_scan_reference(std::string_view& cursor);

}  // namespace kov
