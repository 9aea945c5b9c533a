// The report writer names the objects it keeps across calls (report screens, devices, runs, detail sources, outputs,
// text attributes, line buffers, group contexts) by integer handles, type << 24 | position. A handle of the wrong
// type resolves to nothing, so a stale or foreign handle is refused instead of misread. 0 is never a handle.
#pragma once

#include <cstdint>
#include <memory>

namespace kov {

using rw_handle = uint32_t;

enum class HandleType : uint8_t {
    report_screen = 1,
    device = 2,
    run = 3,
    detail_source = 4,
    output = 5,
    text_attributes = 6,
    line_buffer = 7,
    group_context = 8,
};

// What a handle names. A record that can be copied under a new handle answers clone.
struct rw_handle_object {
    virtual ~rw_handle_object() = default;
    virtual std::unique_ptr<rw_handle_object> clone() const { return nullptr; }
};

inline constexpr HandleType rw_handle_type(rw_handle handle) { return static_cast<HandleType>(handle >> 24); }
inline constexpr uint32_t rw_handle_position(rw_handle handle) { return handle & 0xFFFFFF; }
inline constexpr rw_handle rw_handle_at(HandleType type, uint32_t position) {
    return static_cast<rw_handle>(type) << 24 | position;
}

// Takes the object into the first free slot of its type's table (or a new slot at the end) and answers its handle;
// 0 for a null object.
rw_handle rw_handle_new(HandleType type, std::unique_ptr<rw_handle_object> object);
// A new handle of the same type holding a clone of the object; 0 when the handle is not of that type, names no
// object or the object cannot be cloned.
rw_handle rw_handle_copy(HandleType type, rw_handle handle);
// Null unless the handle is of that type and names an object in use.
rw_handle_object* rw_handle_get(HandleType type, rw_handle handle);
// Frees the object; trailing free slots are trimmed. Nothing for a handle that names nothing.
void rw_handle_free(rw_handle handle);
// The number of slots of a type's table, free ones included.
uint32_t rw_handle_slots(HandleType type);

// The typed form: Record declares `static constexpr HandleType handle_type`.
template <typename Record>
Record* rw_handle_get(rw_handle handle) {
    return static_cast<Record*>(rw_handle_get(Record::handle_type, handle));
}
template <typename Record>
rw_handle rw_handle_new(std::unique_ptr<Record> object) {
    return rw_handle_new(Record::handle_type, std::move(object));
}

}  // namespace kov
