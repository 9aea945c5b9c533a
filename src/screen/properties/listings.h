// Listings of the objects that belong to a container. The exported calls are in <kov/properties.h>.
#pragma once

#include <vector>

#include "objects/ids.h"

namespace kov {

struct listing_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::listing;
    listing_rec() : object_rec(object_kind) {}

    std::vector<ObjectId> members;
    std::size_t next = 0;
};

// Null unless the id names a listing.
listing_rec* obj_list_iterator_of(ObjectId id);

bool obj_list_is_member(const object_rec& container, const object_rec& candidate);

}  // namespace kov
