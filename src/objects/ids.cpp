#include "objects/ids.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include <kov/properties.h>

#include "objects/application.h"
#include "objects/names.h"
#include "objects/screen.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view current_name = "@current";

// An object has a serial number s, and with it the ids 2s (occurrences) and 2s + 1 (elements).
constexpr ObjectId ids_per_object = 2;

constexpr ObjectId occurrences_id(std::int32_t serial) { return serial * ids_per_object; }
constexpr std::int32_t serial_of(ObjectId id) { return id / ids_per_object; }
constexpr ItemAddressing addressing_of(ObjectId id) {
    return id % ids_per_object != 0 ? ItemAddressing::elements : ItemAddressing::occurrences;
}

struct IdTable {
    std::unordered_map<std::int32_t, object_rec*> objects;
    std::int32_t last_serial = 0;

    // Only after a billion objects do serial numbers start over, skipping those still in use.
    std::int32_t add(object_rec& object) {
        constexpr std::int32_t highest_serial = serial_of(top_level_id) - 1;
        do {
            last_serial = last_serial % highest_serial + 1;
        } while (!objects.emplace(last_serial, &object).second);
        return last_serial;
    }
};

IdTable& id_table() { return immortal<IdTable>(); }

struct IdRecord : attr_rec {
    static constexpr AttrCode code = AttrCode::object_ids;
    explicit IdRecord(object_rec& object) : serial(id_table().add(object)) {}
    ~IdRecord() override { id_table().objects.erase(serial); }

    const std::int32_t serial;
};

struct FreeCallbacks : attr_rec {
    static constexpr AttrCode code = AttrCode::free_callbacks;
    std::vector<std::function<void(object_rec&)>> callbacks;
};

ObjectId id_or_error(object_rec* object) { return object ? obj_id_of(*object) : PR_E_OBJECT; }

screen_rec* screen_below_current(ObjectId id) {
    screen_rec* screen = current_screen;
    for (; screen && id < 0; ++id) screen = screen->below;
    return screen;
}

// A screen answers to the name it was opened under, also without that name's directory and extension.
bool screen_has_name(const screen_rec& screen, std::string_view name) {
    const std::string_view full = screen.name;
    const std::string_view file = full.substr(full.find_last_of("/\\:") + 1);
    return rt_name_compare(full, name) == 0 || rt_name_compare(file, name) == 0 ||
           rt_name_compare(file.substr(0, file.rfind('.')), name) == 0;
}

}  // namespace

ObjectId obj_id_register(object_rec& object) {
    if (object.kind == ObjectKind::application) return application_id;
    if (&object == mail_system_object) return mail_system_id;
    const IdRecord* record = attr_find<IdRecord>(object);
    if (!record) record = &attr_insert(object, std::make_unique<IdRecord>(object));
    return occurrences_id(record->serial);
}

ObjectId obj_id_of(object_rec& object, ItemAddressing addressing) {
    const ObjectId id = obj_id_register(object);
    const bool fixed = object.kind == ObjectKind::application || &object == mail_system_object;
    return !fixed && addressing == ItemAddressing::elements ? id + 1 : id;
}

obj_id_node_rec obj_id_lookup(ObjectId id) {
    if (id == application_id) return {&application()};
    if (id == mail_system_id) return {mail_system_object};
    if (id == current_screen_id || id == top_screen_id) return {current_screen};
    if (id <= 0) return {screen_below_current(id)};
    const auto found = id_table().objects.find(serial_of(id));
    if (found == id_table().objects.end()) return {};
    return {found->second, addressing_of(id)};
}

ObjectId obj_id_convert(ObjectId id, ItemAddressing addressing) {
    object_rec* object = obj_from_id(id);
    return object ? obj_id_of(*object, addressing) : PR_E_OBJECT_ID;
}

ObjectId obj_screen_id_of(ObjectId id) {
    const object_rec* object = obj_from_id(id);
    return object && object->owner ? obj_id_of(*object->owner) : PR_E_OBJECT_ID;
}

ObjectId obj_screen_id_by_name(std::string_view name, int instance) {
    if (name == current_name) return id_or_error(current_screen);
    if (name.empty()) return PR_E_OBJECT;
    for (screen_rec* screen = base_screen; screen; screen = screen->above) {
        if (screen_has_name(*screen, name) && instance-- <= 1) return obj_id_of(*screen);
    }
    return PR_E_OBJECT;
}

ObjectId obj_screen_id_by_number(int number) {
    if (number <= 0 || number == current_screen_id || number == top_screen_id) return id_or_error(obj_from_id(number));
    screen_rec* screen = base_screen;
    for (; screen && number > 1; --number) screen = screen->above;
    return id_or_error(screen);
}

ObjectId obj_widget_id_by_name(ObjectId screen_id, std::string_view name) {
    const auto* screen = object_cast<screen_rec>(obj_from_id(screen_id));
    if (!screen) return PR_E_OBJECT;
    if (name == current_name) return id_or_error(screen->current_element ? screen->current_element->field : nullptr);
    return id_or_error(obj_find_by_name(*screen, name));
}

ObjectId obj_widget_id_by_number(ObjectId screen_id, int field_number) {
    const auto* screen =
        object_cast<screen_rec>(obj_from_id(screen_id == top_level_id ? current_screen_id : screen_id));
    return screen ? id_or_error(screen->field(field_number)) : PR_E_OBJECT;
}

int obj_id_walk(const std::function<int(object_rec&)>& visit) {
    std::vector<std::int32_t> serials;
    for (const auto& entry : id_table().objects) serials.push_back(entry.first);
    std::sort(serials.begin(), serials.end());
    for (const std::int32_t serial : serials) {
        object_rec* object = obj_from_id(occurrences_id(serial));
        if (const int answer = object ? visit(*object) : 0) return answer;
    }
    return 0;
}

void obj_add_free_callback(object_rec& object, std::function<void(object_rec&)> callback) {
    attr_get_or_add<FreeCallbacks>(object).callbacks.push_back(std::move(callback));
}

void obj_release_links(object_rec& object) {
    if (const auto pending = attr_remove<FreeCallbacks>(object)) {
        for (const auto& callback : pending->callbacks) callback(object);
    }
    attr_remove<IdRecord>(object);
    object.attributes.remove(object.attributes.find(AttrCode::tab_member));
}

}  // namespace kov
