#include "menus/arrays/value_arrays.h"

#include "fields/field_info.h"
#include "menus/arrays/items.h"
#include "runtime/text.h"

namespace kov {
namespace {

// One exchange with the method of a value array. The item is blank unless a text is given.
class ValueCall {
public:
    ValueCall(const field_rec& field, prop_value_array_rec& values, std::string_view text = {})
        : values_(values), text_(text) {
        text_.resize(max_occurrence_value, ' ');
        call_.maximum = fld_max_occurrences(field);
        call_.item_length = max_occurrence_value;
    }

    int send(scroll_operation operation, int occurrence, int count = 0, int unused_items = 0) {
        call_.state = values_.store->state;
        call_.item_count = values_.item_count;
        call_.used_count = values_.item_count - unused_items;
        call_.occurrence = occurrence;
        call_.count = count;
        call_.item_text = text_.data();
        return values_.store->method(&call_, operation);
    }

    bool initialise(scroll_method_function method) {
        if (method(&call_, SCROLL_OP_INITIALISE) < 0) return false;
        values_.store = std::make_unique<ItemStore>(method, call_.state);
        return true;
    }

    bool set_count(int count) {
        const int reached = send(SCROLL_OP_SET_COUNT, 0, count);
        if (reached >= 0) values_.item_count = reached;
        return reached >= count;
    }

    std::string_view text() const { return trim_trailing({call_.item_text, max_occurrence_value}); }

private:
    prop_value_array_rec& values_;
    std::string text_;
    scroll_method_call_rec call_{};
};

prop_value_array_rec* create_values(field_rec& field, int key) {
    auto values = std::make_unique<prop_value_array_rec>();
    values->key = key;
    if (!ValueCall(field, *values).initialise(scrl_property_method(field))) return nullptr;
    return &attr_insert(field, std::move(values));
}

void open_positions(const field_rec& field, prop_value_array_rec& values, int occurrence, int count) {
    ValueCall call(field, values);
    const int wanted = std::min(saturated_count(std::int64_t{values.item_count} + count), fld_max_occurrences(field));
    if (wanted > values.item_count && !call.set_count(wanted)) return;
    count = std::min(count, values.item_count - occurrence + 1);
    call.send(SCROLL_OP_INSERT, occurrence, count, count);
}

void close_positions(const field_rec& field, prop_value_array_rec& values, int occurrence, int count) {
    ValueCall call(field, values);
    const int removed = call.send(SCROLL_OP_DELETE, occurrence, count);
    if (removed > 0) call.set_count(values.item_count - removed);
}

}  // namespace

std::vector<prop_value_array_rec*> attr_item_sources(const field_rec& field) {
    std::vector<prop_value_array_rec*> sources;
    for (const attr_block_rec::Entry& entry : field.attributes.entries()) {
        if (entry.code != prop_value_array_rec::code) continue;
        sources.push_back(static_cast<prop_value_array_rec*>(entry.record.get()));
    }
    return sources;
}

prop_value_array_rec* attr_find_item_source(const field_rec& field, int key) {
    for (prop_value_array_rec* values : attr_item_sources(field)) {
        if (values->key == key) return values;
    }
    return nullptr;
}

std::optional<std::string> attr_item_source_text(const field_rec& field, int key, int occurrence) {
    prop_value_array_rec* values = attr_find_item_source(field, key);
    if (!values || occurrence < 1 || occurrence > values->item_count) return std::nullopt;
    ValueCall call(field, *values);
    if (call.send(SCROLL_OP_FETCH, occurrence) < 0 || call.text().empty()) return std::nullopt;
    return std::string(call.text());
}

bool attr_set_item_source_text(field_rec& field, int key, int occurrence, std::string_view text) {
    if (occurrence < 1 || occurrence > fld_max_occurrences(field) || text.size() > max_occurrence_value) return false;
    prop_value_array_rec* values = attr_find_item_source(field, key);
    if (text.empty() && (!values || occurrence > values->item_count)) return true;
    if (!values) values = create_values(field, key);
    if (!values) return false;
    if (occurrence > values->item_count && !ValueCall(field, *values).set_count(occurrence)) return false;
    return ValueCall(field, *values, text).send(SCROLL_OP_STORE, occurrence) >= 0;
}

void attr_shift_item_sources(field_rec& field, int occurrence, int count) {
    for (prop_value_array_rec* values : attr_item_sources(field)) {
        if (occurrence < 1 || occurrence > values->item_count) continue;
        if (count > 0) open_positions(field, *values, occurrence, count);
        if (count < 0) close_positions(field, *values, occurrence, -count);
    }
}

}  // namespace kov
