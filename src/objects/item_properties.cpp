// The handlers of properties that are kept as items.
#include <algorithm>
#include <vector>

#include "objects/properties.h"
#include "runtime/text.h"

namespace kov {
namespace {

ItemCode code_of(const prop_request_rec& request) { return static_cast<ItemCode>(request.row->argument); }

// Index 0 replaces all values. Empty values at the end are dropped.
int set_value(ItemList& items, ItemCode code, int index, std::string_view text) {
    // Bounds what an index given by mistake can cost.
    if (index > prop_max_values) return PR_E_INDEX;
    const std::vector<std::string_view> old = items.texts(code);
    std::vector<std::string> values(old.begin(), old.end());
    if (index == 0) values.clear();
    index = std::max(index, 1);
    values.resize(std::max(values.size(), static_cast<std::size_t>(index)));
    values[index - 1] = text;
    while (!values.empty() && values.back().empty()) values.pop_back();
    return items.set_texts(code, values) ? 0 : PR_E_VALUE;
}

}  // namespace

bool is_xml_name(std::string_view name) {
    const auto starts_name = [](char c) { return is_alpha(c) || c == '_' || c == ':'; };
    const auto continues_name = [&](char c) { return starts_name(c) || is_digit(c) || c == '-' || c == '.'; };
    return !name.empty() && starts_name(name.front()) && std::ranges::all_of(name, continues_name);
}

int prop_item_get(prop_request_rec& request) {
    std::string_view text = request.object->items.text(code_of(request));
    if (request.index > 0 && request.row->flags.has(PropFlag::multi_valued)) {
        const std::vector<std::string_view> values = request.object->items.texts(code_of(request));
        if (request.index > static_cast<int>(values.size())) return PR_E_INDEX;
        text = values[request.index - 1];
    }
    if (request.value.type == PropType::text) {
        request.value.text = text;
    } else {
        request.value.integer = leading_integer(text);
    }
    return 0;
}

int prop_item_set(prop_request_rec& request) {
    const PropValue& value = request.value;
    const bool is_text = value.type == PropType::text;
    const std::string text = is_text || value.integer == 0 ? value.text : std::to_string(value.integer);
    const bool multi_valued = request.row->flags.has(PropFlag::multi_valued);
    return set_value(request.object->items, code_of(request), multi_valued ? request.index : 0, text);
}

int prop_xml_name_set(prop_request_rec& request) {
    return request.value.text.empty() || is_xml_name(request.value.text) ? prop_item_set(request) : PR_E_VALUE;
}

int prop_get_object_id(prop_request_rec& request) {
    // In the addressing the object was reached by: an element id answers an element id.
    request.value.integer = obj_id_of(*request.object, request.addressing);
    return 0;
}

}  // namespace kov
