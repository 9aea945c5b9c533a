#include "kovpack/property_settings.h"

#include <algorithm>
#include <string>

#include "fields/constants.h"
#include "objects/properties.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace kov::pack {
namespace {

PropValue property_value(const Value& value, PropType wanted) {
    if (wanted == PropType::integer || wanted == PropType::yes_no) return constant_value(value);
    switch (value.type()) {
        case Value::Type::integer:
        case Value::Type::boolean: return constant_value(value);
        case Value::Type::real: return value.real();
        default: return value.c_text();
    }
}

std::string_view problem_of(int error) {
    switch (error) {
        case PR_E_NO_HANDLER: return "is no property of this kind of object";
        case PR_E_READ_ONLY: return "cannot be set";
        case PR_E_VALUE: return "cannot have this value";
        case PR_E_INDEX:
        case PR_E_NO_ITEMS:
        case PR_E_ITEM_RANGE:
        case PR_E_ELEMENT_RANGE: return "has too many values";
        default: return "does not apply to this object";
    }
}

}  // namespace

int32_t constant_value(const Value& value) {
    value.check_readable("an integer, true or false, or constants in quotes");
    if (value.type() == Value::Type::boolean) return value.boolean();
    if (value.type() != Value::Type::text) return value.integer();
    if (value.text() == "unlimited") return INT32_MAX;

    int32_t combined = 0;
    for (const std::string_view word : list_items(value.text())) {
        std::optional<int32_t> part = parse_integer(word);
        if (!part) part = ref_find_symbolic_constant(word);
        if (!part) value.fail(format_text("unknown constant \"%s\"", word));
        combined |= *part;
    }
    return combined;
}

void PropertySettings::collect(object_rec& object, const Value& table,
                               std::initializer_list<std::string_view> other_keys) {
    const auto first = std::ssize(pending_);
    for (const Value& member : table.members()) {
        if (std::ranges::find(other_keys, member.key()) != other_keys.end()) continue;

        const int property = prop_lookup_name(member.key());
        if (property <= 0) member.fail(format_text("unknown property \"%s\"", member.key()));
        pending_.push_back({obj_id_of(object), property, &member});
    }
    std::ranges::sort(pending_.begin() + first, pending_.end(), {}, &Setting::property);
}

void PropertySettings::collect_as(object_rec& object, const Value& member, int property) {
    pending_.push_back({obj_id_of(object), property, &member});
}

int PropertySettings::apply(const Setting& setting) {
    const PropRow* row = prop_row_of(setting.object, setting.property);
    // A property known only at run time, such as an ActiveX control's, may not be stored yet.
    const object_rec* object = obj_from_id(setting.object);
    if (!row && object && prop_dynamic.row_of) row = prop_dynamic.row_of(setting.property, object->kind);
    if (!row) return PR_E_NO_HANDLER;

    PropAddress address{setting.object, setting.property};
    const bool is_list = setting.value->type() == Value::Type::array;
    if (is_list && !row->flags.has({PropFlag::multi_valued, PropFlag::per_item})) return PR_E_INDEX;

    for (const Value& value : setting.value->elements()) {
        if (is_list) ++(row->flags.has(PropFlag::multi_valued) ? address.index : address.item);
        const bool is_left_out = is_list && value.type() == Value::Type::text && value.text().empty();
        if (is_left_out && prop_fetch_int(address) == PR_E_NO_HANDLER) continue;
        if (const int error = prop_store(address, property_value(value, row->type))) return error;
    }
    return 0;
}

void PropertySettings::apply_possible() {
    for (bool progress = true; progress;) {
        for (Setting& setting : pending_) setting.error = apply(setting);
        progress = std::erase_if(pending_, [](const Setting& setting) { return setting.error == 0; }) > 0;
    }
}

void PropertySettings::apply_all() {
    apply_possible();
    if (pending_.empty()) return;

    const Setting& failed = pending_.front();
    failed.value->fail(format_text("\"%s\" %s", failed.value->key(), problem_of(failed.error)));
}

}  // namespace kov::pack
