#include "objects/attributes.h"

#include <algorithm>

namespace kov {

std::unique_ptr<attr_rec> attr_block_rec::remove(const attr_rec* record) {
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& entry) { return entry.record.get() == record; });
    if (found == entries_.end()) return nullptr;
    std::unique_ptr<attr_rec> detached = std::move(found->record);
    entries_.erase(found);
    return detached;
}

// Each record is detached before it dies, since its destructor may look at the block.
void attr_block_rec::clear() {
    while (!entries_.empty()) remove(entries_.back().record.get());
}

}  // namespace kov
