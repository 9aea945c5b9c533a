// Object ids: integers by which applications name objects. An id is handed out on first use, is never reused, and
// names nothing once its object is gone. All callers share one space of ids.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "objects/object.h"

namespace kov {

// Positive ids name objects; 0 names the current screen and -n the screen n below it. Functions that answer an id
// answer a negative PR_E_ code (<kov/properties.h>) on failure.
using ObjectId = std::int32_t;

inline constexpr ObjectId application_id = 0x7fffffff;
inline constexpr ObjectId current_screen_id = 0x7ffffffe;
inline constexpr ObjectId top_screen_id = 0x7ffffffd;  // also the current screen
inline constexpr ObjectId mail_system_id = 0x7ffffffc;
inline constexpr ObjectId top_level_id = 0x7ffffffb;  // as a parent: no parent, not even the current screen

// What the item number given with an id counts. An object has one id for each.
enum class ItemAddressing : std::uint8_t { occurrences, elements };

struct obj_id_node_rec {
    object_rec* object = nullptr;  // null when the id names nothing
    ItemAddressing addressing = ItemAddressing::occurrences;
};

// Gives the object an id that dies with it; one that has an id keeps it. Answers the id in occurrence addressing.
ObjectId obj_id_register(object_rec& object);
// The object's id, registering it first when it has none.
ObjectId obj_id_of(object_rec& object, ItemAddressing addressing = ItemAddressing::occurrences);
obj_id_node_rec obj_id_lookup(ObjectId id);
inline object_rec* obj_from_id(ObjectId id) { return obj_id_lookup(id).object; }

// The lasting id, with the given addressing, of what `id` names now; PR_E_OBJECT_ID when it names nothing.
ObjectId obj_id_convert(ObjectId id, ItemAddressing addressing = ItemAddressing::occurrences);
// The id of the screen that holds the object; PR_E_OBJECT_ID when there is none.
ObjectId obj_screen_id_of(ObjectId id);

// The n-th open screen of that name from the bottom (n <= 0: the first); "@current" is the current screen.
// These four answer PR_E_OBJECT when there is no such object.
ObjectId obj_screen_id_by_name(std::string_view name, int instance = 0);
// n > 0: the n-th open screen from the bottom; otherwise what n names as an id.
ObjectId obj_screen_id_by_number(int number);
// Any named object of a screen; "@current" is its current field. PR_E_OBJECT_ID when `screen` names no screen.
ObjectId obj_widget_id_by_name(ObjectId screen, std::string_view name);
ObjectId obj_widget_id_by_number(ObjectId screen, int field_number);

// Calls `visit` for every object that has an id, oldest first, until it answers non-zero; answers that, or 0.
// It may free objects.
int obj_id_walk(const std::function<int(object_rec&)>& visit);

// The object that `mail_system_id` names, while there is one.
inline object_rec* mail_system_object = nullptr;

// Has `callback` run once, when the object's links are released.
void obj_add_free_callback(object_rec& object, std::function<void(object_rec&)> callback);

// To be called before an object is freed, while it is still whole: runs its free callbacks, ends its ids and takes it
// off its tab card.
void obj_release_links(object_rec& object);

}  // namespace kov
