// What the tables of base properties are written with.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

#include "objects/item_list.h"
#include "objects/presentation.h"
#include "objects/properties.h"
#include "objects/screen.h"

namespace kov::base_properties {

using Request = prop_request_rec;
using enum PropType;

inline constexpr int max_border_style = 9;

// The request's object as the record of its table's kind.
inline field_rec& field_of(const Request& request) { return static_cast<field_rec&>(*request.object); }
inline box_rec& box_of(const Request& request) { return static_cast<box_rec&>(*request.object); }
inline label_rec& label_of(const Request& request) { return static_cast<label_rec&>(*request.object); }
inline screen_rec& screen_of(const Request& request) { return *request.object->owner; }

template <typename Argument>
Argument argument_of(const Request& request) {
    return static_cast<Argument>(request.row->argument);
}

// A row's argument from an enumerator.
constexpr std::int64_t with(auto argument) { return static_cast<std::int64_t>(argument); }

// A getter's last statement.
inline int answer(Request& request, std::int64_t number) {
    request.value.integer = static_cast<std::int32_t>(number);
    return 0;
}
inline int answer(Request& request, std::string_view value) {
    request.value.text = value;
    return 0;
}
// The object's id, or 0 for none.
inline int answer_object(Request& request, object_rec* object) {
    return answer(request, object ? obj_id_of(*object) : 0);
}
// The id of the member that the request's index selects.
int answer_member(Request& request, const std::vector<field_rec*>& members);

// A setter's last statement.
inline int accepted(bool done) { return done ? 0 : PR_E_VALUE; }
inline bool value_between(const Request& request, int lowest, int highest) {
    return request.value.integer >= lowest && request.value.integer <= highest;
}

// The object of the same screen whose id is the request's value; null for any other value.
template <typename Record>
Record* related_object(const Request& request) {
    Record* object = request.value.integer > 0 ? object_cast<Record>(obj_from_id(request.value.integer)) : nullptr;
    return object && object->owner == request.object->owner ? object : nullptr;
}

constexpr PropRow item_row(int property, ItemCode code, PropType type = text, PropHandler set = prop_item_set) {
    return {property, type, prop_item_get, set, with(code)};
}

// A number kept in bytes of an item, high byte first. The item goes when all its bytes are zero.
struct ItemBytes {
    ItemCode code;
    int offset;
    int size;
    int item_size;
};
int read_item_bytes(const object_rec& object, ItemBytes place);
int write_item_bytes(object_rec& object, ItemBytes place, int value);

// The setter that runs `set` and, if it succeeds, `show` on the object.
template <PropHandler set, auto show>
int then(Request& request) {
    const int result = set(request);
    if (result == 0) show(*request.object);
    return result;
}

template <ItemBytes place>
int get_bytes(Request& request) {
    return answer(request, read_item_bytes(*request.object, place));
}
template <ItemBytes place>
int set_bytes(Request& request) {
    return write_item_bytes(*request.object, place, request.value.integer);
}

// A new character geometry makes the finer geometry that the window system keeps stale. `pixels` is the pixel
// setting of the same measure: the information hook may keep it in step with the new value (a web layout), and then
// it stays; it and `others` are dropped otherwise. Unless `keep` is given the setter's 0, the object's presentation
// settings are put back as they were.
class GeometryChange {
public:
    GeometryChange(Request& request, PxSetting pixels, std::initializer_list<PxSetting> others);
    GeometryChange(const GeometryChange&) = delete;
    GeometryChange& operator=(const GeometryChange&) = delete;
    ~GeometryChange();

    int keep(int result) {
        kept_ = result == 0;
        return result;
    }

private:
    object_rec& object_;
    ItemList saved_;
    bool kept_ = false;
};

// Turns the item of a request on a field into an occurrence that the field can have.
int check_field_item(Request& request);

// Rows of fields that come without a check get `check_field_item`.
void register_rows(std::initializer_list<ObjectKind> kinds, std::span<const PropRow> rows, PropHandler check = nullptr);

// The occurrence that a request on a field addresses; the first when it gives none.
inline int occurrence_of(const Request& request) { return request.item != 0 ? request.item : 1; }
// How many occurrences the field holds now.
int stored_occurrences(const field_rec& field);

void register_common_properties();
void register_color_properties();
void register_presentation_properties();
void register_edit_properties();
void register_field_properties();
void register_array_properties();
void register_widget_properties();
void register_box_properties();
void register_grid_properties();
void register_group_properties();
void register_screen_properties();
void register_application_properties();

}  // namespace kov::base_properties
