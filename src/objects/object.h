#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "objects/attributes.h"
#include "objects/item_list.h"

namespace kov {

struct screen_rec;

enum class ObjectKind : std::uint16_t {
    screen = 0,
    group = 1,
    field = 2,
    label = 3,
    box = 4,
    mail = 5,
    table_view = 6,
    sync_group = 8,
    report_node = 9,
    application = 10,
    listing = 12,
    dispatch_interface = 13,
    com_object = 14,
    external_object = 16,  // a Java, EJB or JCo object
    splitter = 17,
    pane = 18,
};

// Whether a field or box is shown. Screen files keep the value in two bits.
enum class HiddenState : std::uint8_t { shown = 0, hidden = 1, always_hidden = 2 };

// What every object begins with. Objects never move; an object's ids die with it.
// Counts every object made and freed, so that a list of objects taken earlier can tell that it is still whole.
inline std::uint64_t obj_made_or_freed = 0;

struct object_rec {
    explicit object_rec(ObjectKind object_kind, screen_rec* screen = nullptr) : kind(object_kind), owner(screen) {
        ++obj_made_or_freed;
    }
    object_rec(const object_rec&) = delete;
    object_rec& operator=(const object_rec&) = delete;
    virtual ~object_rec() { ++obj_made_or_freed; }

    // Empty for an unnamed object. A screen is known by `screen_rec::name` instead.
    std::string_view object_name() const { return items.text(ItemCode::name); }

    const ObjectKind kind;
    screen_rec* owner;  // the screen that holds the object; a screen owns itself
    ItemList items;
    attr_block_rec attributes;
};

// The object as a record of the given type; null when it is null or of another kind.
template <typename Record>
Record* object_cast(object_rec* object) {
    return object && object->kind == Record::object_kind ? static_cast<Record*>(object) : nullptr;
}
template <typename Record>
const Record* object_cast(const object_rec* object) {
    return object_cast<Record>(const_cast<object_rec*>(object));
}

// The object's (first) attribute record of the given type, or null.
template <typename Record>
Record* attr_find(const object_rec& object) {
    return static_cast<Record*>(object.attributes.find(Record::code));
}

// Attaches a record, after any others of its code.
template <typename Record>
Record& attr_insert(object_rec& object, std::unique_ptr<Record> record) {
    Record& attached = *record;
    object.attributes.insert(Record::code, std::move(record));
    return attached;
}

template <typename Record>
Record& attr_get_or_add(object_rec& object) {
    Record* record = attr_find<Record>(object);
    return record ? *record : attr_insert(object, std::make_unique<Record>());
}

// Detaches the record and hands it over; ignoring the result destroys it. Null when there is none.
template <typename Record>
std::unique_ptr<Record> attr_remove(object_rec& object) {
    return std::unique_ptr<Record>(static_cast<Record*>(object.attributes.remove(attr_find<Record>(object)).release()));
}

// The data of the object's first item of a code as a C string, null when it has none. Valid until the items change.
const char* scr_item_text(const object_rec& object, ItemCode code);

// The data of the object's first item of a code, to be changed in place; nothing when it has none. Any change of the
// list invalidates it.
std::optional<std::span<char>> scr_item_get(object_rec& object, ItemCode code);

// Removes the items of the code's group (a module with its index, both date formats, both range bounds and so on) and
// appends those of `replacement`.
void scr_item_replace_group(object_rec& object, ItemCode code, const ItemList& replacement = {});

}  // namespace kov
