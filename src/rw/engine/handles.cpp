#include "rw/engine/handles.h"

#include <array>
#include <vector>

namespace kov {
namespace {

// One table per type; a slot is free while it holds no object. Free slots are reused first and trailing ones
// trimmed, which keeps positions small.
std::array<std::vector<std::unique_ptr<rw_handle_object>>, 256>& tables() {
    static std::array<std::vector<std::unique_ptr<rw_handle_object>>, 256> all;
    return all;
}

std::vector<std::unique_ptr<rw_handle_object>>& table(HandleType type) { return tables()[static_cast<size_t>(type)]; }

}  // namespace

rw_handle rw_handle_new(HandleType type, std::unique_ptr<rw_handle_object> object) {
    if (!object || type == HandleType{}) return 0;
    auto& slots = table(type);
    size_t position = 0;
    while (position < slots.size() && slots[position]) ++position;
    if (position > 0xFFFFFF) return 0;
    if (position == slots.size()) slots.emplace_back();
    slots[position] = std::move(object);
    return rw_handle_at(type, static_cast<uint32_t>(position));
}

rw_handle rw_handle_copy(HandleType type, rw_handle handle) {
    const rw_handle_object* object = rw_handle_get(type, handle);
    return object ? rw_handle_new(type, object->clone()) : 0;
}

rw_handle_object* rw_handle_get(HandleType type, rw_handle handle) {
    if (rw_handle_type(handle) != type || type == HandleType{}) return nullptr;
    auto& slots = table(type);
    const uint32_t position = rw_handle_position(handle);
    return position < slots.size() ? slots[position].get() : nullptr;
}

void rw_handle_free(rw_handle handle) {
    const HandleType type = rw_handle_type(handle);
    if (type == HandleType{}) return;
    auto& slots = table(type);
    const uint32_t position = rw_handle_position(handle);
    if (position >= slots.size()) return;
    // The object may free handles of its own as it goes, so it leaves its slot first.
    std::unique_ptr<rw_handle_object> object = std::move(slots[position]);
    while (!slots.empty() && !slots.back()) slots.pop_back();
    object.reset();
}

uint32_t rw_handle_slots(HandleType type) { return static_cast<uint32_t>(table(type).size()); }

}  // namespace kov
