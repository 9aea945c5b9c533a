#pragma once

#include <cstdint>
#include <vector>

#include "objects/object.h"
#include "runtime/flags.h"

namespace kov {

struct field_rec;

enum class GroupFlag : std::uint8_t {
    single_choice = 0x1,
    multiple_choice = 0x2,
    has_choice_item = 0x4,
    auto_tab = 0x8,  // the cursor leaves the field after a selection
    no_default = 0x10,
    selection_found = 0x80,  // while linking
};

// A selection group. Its members are the fields whose `group` names it.
struct group_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::group;
    explicit group_rec(screen_rec* screen = nullptr) : object_rec(object_kind, screen) {}

    std::int32_t number = 0;        // from 1
    std::int32_t first_member = 0;  // index in the element table of the first member's first element
    std::int32_t last_member = 0;   // index of the last member's last element
    Flags<GroupFlag> flags;
    std::int32_t member_count = 0;
    std::int32_t occurrence_total = 0;
};

// Arrays that scroll together.
struct sync_group_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::sync_group;
    explicit sync_group_rec(screen_rec* screen = nullptr) : object_rec(object_kind, screen) {}

    std::vector<field_rec*> members;
    // Every array of the members' ring is known to hold as many items as the others. A count that changes in one
    // array alone clears it; the next array to join then evens the ring out.
    bool counts_even = false;
};

// The fields that the transaction manager treats as one database table.
struct table_view_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::table_view;
    explicit table_view_rec(screen_rec* screen = nullptr) : object_rec(object_kind, screen) {}

    std::vector<field_rec*> members;  // in field-number order
};

}  // namespace kov
