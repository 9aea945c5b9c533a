#include "objects/value_arrays.h"

#include "objects/field.h"

namespace kov {

std::vector<prop_value_array*> prop_value_arrays(const field_rec& field) {
    std::vector<prop_value_array*> arrays;
    for (const auto& entry : field.attributes.entries()) {
        if (entry.code == prop_value_array::code) arrays.push_back(static_cast<prop_value_array*>(entry.record.get()));
    }
    return arrays;
}

prop_value_array* attr_find_item_source(const field_rec& field, int key) {
    for (prop_value_array* array : prop_value_arrays(field)) {
        if (array->key == key) return array;
    }
    return nullptr;
}

std::string_view attr_item_source_text(const field_rec& field, int key, int occurrence) {
    const prop_value_array* array = attr_find_item_source(field, key);
    if (!array) return {};
    const auto found = array->values.find(occurrence);
    return found != array->values.end() ? found->second : std::string_view();
}

bool attr_item_source_set(field_rec& field, int key, int occurrence, std::string_view text) {
    if (occurrence < 1 || text.size() > max_occurrence_value) return false;
    prop_value_array* array = attr_find_item_source(field, key);
    if (text.empty()) {
        if (array) array->values.erase(occurrence);
        return true;
    }
    if (!array) {
        array = &attr_insert(field, std::make_unique<prop_value_array>());
        array->key = key;
    }
    array->values[occurrence] = text;
    return true;
}

void prop_value_arrays_shift(field_rec& field, int occurrence, int count, int maximum) {
    for (prop_value_array* array : prop_value_arrays(field)) {
        std::map<int, std::string> moved;
        for (auto entry = array->values.lower_bound(occurrence); entry != array->values.end();) {
            const std::int64_t target = std::int64_t{entry->first} + count;
            if (target >= occurrence && target <= maximum) moved.emplace_hint(moved.end(), target, std::move(entry->second));
            entry = array->values.erase(entry);
        }
        array->values.merge(moved);
    }
}

}  // namespace kov
