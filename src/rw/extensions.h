// Records that the report writer hangs on fields and widgets (not screens), newest first. An object owns its records;
// removing one destroys its data, which is how a record's owner lets go of what it holds.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "objects/object.h"

namespace kov {

struct rw_extension_data {
    virtual ~rw_extension_data() = default;
};

struct rw_extension_attr : attr_rec {
    static constexpr AttrCode code = AttrCode::report;
    struct Record {
        int16_t kind = 0;
        std::unique_ptr<rw_extension_data> data;
    };
    std::vector<Record> records;  // newest first
};

// Puts a record first in the object's chain and answers its data.
rw_extension_data* rw_extension_add(object_rec& object, int16_t kind, std::unique_ptr<rw_extension_data> data);
// The newest record of a kind, and the one after `after`; null when there is none.
rw_extension_data* rw_extension_find(const object_rec& object, int16_t kind, const rw_extension_data* after = nullptr);
void rw_extension_remove(object_rec& object, int16_t kind);
void rw_extensions_free(object_rec& object);

}  // namespace kov
