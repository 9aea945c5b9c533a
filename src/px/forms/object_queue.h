#pragma once

#include <unordered_set>
#include <utility>
#include <vector>

#include "objects/ids.h"
#include "objects/object.h"

namespace kov {

// Objects that wait for the next synchronisation, each at most once. One that is freed meanwhile drops out.
class ObjectQueue {
public:
    bool empty() const { return members_.empty(); }

    void add(object_rec& object) {
        const ObjectId id = obj_id_of(object);
        if (members_.insert(id).second) order_.push_back(id);
    }

    void remove(object_rec& object) { members_.erase(obj_id_of(object)); }

    // Hands out the objects in the order they came, also those that `visit` adds.
    template <typename Record, typename Visit>
    void drain(Visit visit) {
        while (!order_.empty()) {
            for (const ObjectId id : std::exchange(order_, {})) {
                if (members_.erase(id) == 0) continue;
                if (Record* object = object_cast<Record>(obj_from_id(id))) visit(*object);
            }
        }
    }

private:
    std::vector<ObjectId> order_;
    std::unordered_set<ObjectId> members_;
};

}  // namespace kov
