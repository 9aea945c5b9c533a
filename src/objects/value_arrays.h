// Properties of a field that have a text for each occurrence, such as its control strings.
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "objects/attributes.h"

namespace kov {

struct field_rec;

inline constexpr std::size_t max_occurrence_value = 250;

struct prop_value_array : attr_rec {
    static constexpr AttrCode code = AttrCode::prop_value_array;

    int key = 0;                        // the property's id
    std::map<int, std::string> values;  // by occurrence; none is empty
};

// All of the field's, in the order they were made.
std::vector<prop_value_array*> prop_value_arrays(const field_rec& field);
prop_value_array* attr_find_item_source(const field_rec& field, int key);

// The occurrence's text, or empty. Valid until the values change.
std::string_view attr_item_source_text(const field_rec& field, int key, int occurrence);
// An empty text removes the value. False for a text that is too long or an occurrence below 1.
bool attr_item_source_set(field_rec& field, int key, int occurrence, std::string_view text);

// Makes the values follow when `count` occurrences are inserted before `occurrence`, or deleted from it on when
// `count` is negative. Values that end up beyond `maximum` are dropped.
void prop_value_arrays_shift(field_rec& field, int occurrence, int count, int maximum);

}  // namespace kov
