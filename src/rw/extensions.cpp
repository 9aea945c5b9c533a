#include "rw/extensions.h"

#include <algorithm>

namespace kov {

rw_extension_data* rw_extension_add(object_rec& object, int16_t kind, std::unique_ptr<rw_extension_data> data) {
    if (object.kind == ObjectKind::screen || !data) return nullptr;
    rw_extension_attr& attr = attr_get_or_add<rw_extension_attr>(object);
    rw_extension_data* added = data.get();
    attr.records.insert(attr.records.begin(), {kind, std::move(data)});
    return added;
}

rw_extension_data* rw_extension_find(const object_rec& object, int16_t kind, const rw_extension_data* after) {
    if (object.kind == ObjectKind::screen) return nullptr;
    const rw_extension_attr* attr = attr_find<rw_extension_attr>(object);
    if (!attr) return nullptr;
    bool passed = after == nullptr;
    for (const rw_extension_attr::Record& record : attr->records) {
        if (!passed) {
            passed = record.data.get() == after;
            continue;
        }
        if (record.kind == kind) return record.data.get();
    }
    return nullptr;
}

void rw_extension_remove(object_rec& object, int16_t kind) {
    if (object.kind == ObjectKind::screen) return;
    rw_extension_attr* attr = attr_find<rw_extension_attr>(object);
    if (!attr) return;
    std::erase_if(attr->records, [kind](const rw_extension_attr::Record& record) { return record.kind == kind; });
    if (attr->records.empty()) attr_remove<rw_extension_attr>(object);
}

void rw_extensions_free(object_rec& object) {
    if (object.kind != ObjectKind::screen) attr_remove<rw_extension_attr>(object);
}

}  // namespace kov
