// Texts of a property that differ between the occurrences of a field, such as their control strings. They are kept by a
// scroll method, and follow their occurrences through insertions and deletions.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "menus/arrays/scroll_rec.h"

namespace kov {

inline constexpr int max_occurrence_value = 250;  // characters

struct prop_value_array_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::prop_value_array;

    int key = 0;         // the property
    int item_count = 0;  // no occurrence above it has a value
    std::unique_ptr<ItemStore> store;
};

std::vector<prop_value_array_rec*> attr_item_sources(const field_rec& field);
// Null when no occurrence of the field was ever given a value for the property.
prop_value_array_rec* attr_find_item_source(const field_rec& field, int key);

// The occurrence's own text; nothing when it has none.
std::optional<std::string> attr_item_source_text(const field_rec& field, int key, int occurrence);
// An empty text removes it. False when the text is too long, the field cannot have the occurrence or the method fails.
bool attr_set_item_source_text(field_rec& field, int key, int occurrence, std::string_view text);

// Opens `count` positions (closes them when negative) at `occurrence` in every value array of the field.
void attr_shift_item_sources(field_rec& field, int occurrence, int count);

}  // namespace kov
