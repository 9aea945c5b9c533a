#include "screen/properties/rows.h"

#include <algorithm>

#include "fields/field_info.h"
#include "menus/arrays/scroll_rec.h"

namespace kov::base_properties {

int check_field_item(Request& request) {
    const field_rec& field = field_of(request);
    if (request.row->flags.has(PropFlag::multi_valued)) {
        // Here an item can only mean a value.
        if (request.index == 0) request.index = request.item;
        request.item = 0;
    }
    if (request.item == 0) return 0;
    if (request.addressing == ItemAddressing::elements) {
        if (request.item > field.element_count()) return PR_E_ELEMENT_RANGE;
        request.item = fld_occurrence_of_element(field.elements[request.item - 1]);
        request.addressing = ItemAddressing::occurrences;
    }
    return request.item <= fld_max_occurrences(field) ? 0 : PR_E_ITEM_RANGE;
}

GeometryChange::GeometryChange(Request& request, PxSetting pixels, std::initializer_list<PxSetting> others)
    : object_(*request.object) {
    for (const item_rec item : object_.items) {
        if (item.code == ItemCode::presentation) saved_.append(item.code, item.data);
    }
    if (!prop_pixels_follow(request)) scr_px_flag_set(object_, pixels, {});
    for (const PxSetting stale : others) scr_px_flag_set(object_, stale, {});
}

GeometryChange::~GeometryChange() {
    if (!kept_) scr_item_replace_group(object_, ItemCode::presentation, saved_);
}

int answer_member(Request& request, const std::vector<field_rec*>& members) {
    const std::size_t index = std::max(request.index, 1);
    return index <= members.size() ? answer_object(request, members[index - 1]) : PR_E_INDEX;
}

int read_item_bytes(const object_rec& object, ItemBytes place) {
    const auto item = scr_item_scan(object.items, place.code);
    if (!item) return 0;
    return place.size == 1 ? item->byte(place.offset) : item->be16(place.offset);
}

int write_item_bytes(object_rec& object, ItemBytes place, int value) {
    if (value < 0 || value >> (8 * place.size) != 0) return PR_E_VALUE;
    const auto item = scr_item_scan(object.items, place.code);
    std::string data(item ? item->data : std::string_view());
    data.resize(std::max<std::size_t>(data.size(), place.item_size));
    for (int byte = place.size - 1; byte >= 0; --byte, value >>= 8)
        data[place.offset + byte] = static_cast<char>(value);
    if (data.find_first_not_of('\0') != std::string::npos)
        return accepted(scr_item_set(object.items, place.code, data));
    scr_item_set(object.items, place.code, std::nullopt);
    return 0;
}

void register_rows(std::initializer_list<ObjectKind> kinds, std::span<const PropRow> rows, PropHandler check) {
    for (const ObjectKind kind : kinds) {
        const prop_spec_rec spec{kind, rows, !check && kind == ObjectKind::field ? check_field_item : check};
        prop_register_tables({}, {&spec, 1});
    }
}

int stored_occurrences(const field_rec& field) {
    return field.scroll ? std::max(field.scroll->item_count, field.element_count()) : field.element_count();
}

}  // namespace kov::base_properties
