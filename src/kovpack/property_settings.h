// The keys of a source that are properties, set through the run-time's own property system.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string_view>
#include <vector>

#include "kovpack/source.h"
#include "objects/ids.h"

namespace kov::pack {

// An integer, a boolean, "unlimited", or constants and integers joined by '|'.
int32_t constant_value(const Value& value);

// One property may only be possible once another is set or the object has joined others. So settings are collected, and
// those that fail are tried again. The values must outlive this object.
class PropertySettings {
public:
    // Every member of `table` but those with one of the `other_keys` is a property of the object.
    void collect(object_rec& object, const Value& table, std::initializer_list<std::string_view> other_keys);
    // A member whose key stands for a property of another name.
    void collect_as(object_rec& object, const Value& member, int property);

    // Sets all that can be set now, each object's in the order of their numbers.
    void apply_possible();
    // The same, but any that is left is an error.
    void apply_all();

private:
    struct Setting {
        ObjectId object;
        int property;
        const Value* value;
        int error = 0;
    };

    static int apply(const Setting& setting);

    std::vector<Setting> pending_;
};

}  // namespace kov::pack
