#include "objects/properties.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

#include <kov/messages.h>

#include "objects/report_hook.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/text.h"

namespace kov {
namespace {

struct Descriptor {
    const PropRow* row;
    PropHandler check;
};

struct NameTable {
    struct Hash : std::hash<std::string_view> {
        using is_transparent = void;
    };

    std::unordered_map<std::string, int, Hash, std::equal_to<>> ids;
    std::unordered_map<int, std::string> names;  // the first name registered for the id
};

// Names are kept in slots, looked up in slot order; the base set always has the last slot.
constexpr std::size_t name_slots = 20;
constexpr std::size_t base_slot = name_slots - 1;

struct Registry {
    std::array<NameTable, name_slots> slots;
    std::array<bool, name_slots> used = [] {
        std::array<bool, name_slots> in_use{};
        in_use[base_slot] = true;
        return in_use;
    }();
    std::unordered_map<std::int64_t, std::vector<Descriptor>> descriptors;  // the latest registered first
};

Registry& registry() { return immortal<Registry>(); }

NameTable* free_slot(int first_id) {
    Registry& all = registry();
    if (first_id == 0) return &all.slots[base_slot];
    for (std::size_t slot = 0; slot < base_slot; ++slot) {
        if (!all.used[slot]) {
            all.used[slot] = true;
            return &all.slots[slot];
        }
    }
    return nullptr;
}

// Calls `visit` on the used slots in order until it answers true.
template <typename Visit>
bool any_slot(Visit visit) {
    Registry& all = registry();
    for (std::size_t slot = 0; slot < name_slots; ++slot) {
        if (all.used[slot] && visit(all.slots[slot])) return true;
    }
    return false;
}

bool has_name(int property) {
    return any_slot([&](const NameTable& table) { return table.names.contains(property); });
}

int last_error = 0;

// A property and an object kind in one number; the kind takes the low bits.
std::int64_t key_of(int property, ObjectKind kind) {
    constexpr int kind_bits = 16;
    static_assert(sizeof(ObjectKind) * 8 <= kind_bits);
    return std::int64_t{property} << kind_bits | static_cast<int>(kind);
}

std::optional<double> parse_real(std::string_view text) {
    std::string number(trim(text));
    if (number.empty()) return 0.0;
    std::replace(number.begin(), number.end(), rt_decimal_char(), '.');
    const char* end = number.data() + number.size();
    double value = 0;
    const auto [stop, error] = std::from_chars(number.data() + (number.front() == '+' ? 1 : 0), end, value);
    if (error != std::errc() || stop != end || !std::isfinite(value)) return std::nullopt;
    return value;
}

// A yes/no property also takes the answers of a yes/no field.
std::optional<double> parse_yes_no(std::string_view text) {
    const std::string_view word = trim(text);
    if (equals_caseless(word, "y") || equals_caseless(word, "yes")) return 1.0;
    if (equals_caseless(word, "n") || equals_caseless(word, "no")) return 0.0;
    return parse_real(text);
}

std::string real_text(double value) {
    std::string text = format_text("%.15g", value);
    std::replace(text.begin(), text.end(), '.', rt_decimal_char());
    return text;
}

bool has_items(object_rec& object) {
    if (object.kind == ObjectKind::report_node) return call_report_hook(ReportEvent::node_has_items, 0, &object) != 0;
    // Objects of other areas judge their items themselves.
    return object.kind != ObjectKind::screen && object.kind != ObjectKind::label &&
           object.kind != ObjectKind::application;
}

// Runs a handler with the value reset to the row's type.
int read(const Descriptor& descriptor, prop_request_rec& request) {
    request.value = {};
    request.value.type = descriptor.row->type;
    const int result = descriptor.row->get ? descriptor.row->get(request) : PR_E_NO_HANDLER;
    if (request.value.type == PropType::yes_no) request.value.integer = request.value.integer != 0;
    return result;
}

int write(const Descriptor& descriptor, prop_request_rec& request, PropValue value) {
    const PropRow& row = *descriptor.row;
    const int read_result = read(descriptor, request);
    if (row.get && (read_result == PR_E_NO_HANDLER || read_result == PR_E_NOT_APPLICABLE)) return read_result;
    if (!row.set) return PR_E_READ_ONLY;
    if (!value.convert_to(row.type)) return PR_E_VALUE;

    // The first occurrence says nothing about the others, so a change of all of them always goes through.
    const bool all_items = request.item == 0 && row.flags.has(PropFlag::per_item);
    if (read_result == 0 && value == request.value && !all_items && !row.flags.has(PropFlag::always_set)) return 0;
    request.value = std::move(value);
    return row.set(request);
}

// A property's chain of rows for a kind of object; `dynamic` holds the row of a property that is only known at run
// time. The registry never drops a chain, so the reference stays valid while handlers run, even ones that register.
const std::vector<Descriptor>& descriptors_for(int property, ObjectKind kind, std::vector<Descriptor>& dynamic) {
    const auto found = registry().descriptors.find(key_of(property, kind));
    if (found != registry().descriptors.end()) return found->second;
    const PropRow* row = prop_dynamic.row_of ? prop_dynamic.row_of(property, kind) : nullptr;
    if (row) dynamic.push_back({row, nullptr});
    return dynamic;
}

// Offers the request to each row until one takes it. With `new_value` it is a set.
int dispatch(const PropAddress& address, const PropValue* new_value, prop_request_rec& request) {
    const obj_id_node_rec node = obj_id_lookup(address.object);
    if (!node.object) return PR_E_OBJECT_ID;
    std::vector<Descriptor> dynamic;
    const std::vector<Descriptor>& descriptors = descriptors_for(address.property, node.object->kind, dynamic);
    if (descriptors.empty()) return has_name(address.property) ? PR_E_NO_HANDLER : PR_E_OBJECT;
    if (address.item != 0 && !has_items(*node.object)) return PR_E_NO_ITEMS;
    if (address.item < 0) return PR_E_ITEM_RANGE;

    request.object = node.object;
    request.property = address.property;
    request.item = address.item;
    request.addressing = node.addressing;
    request.index = address.index;
    request.setting = new_value != nullptr;

    int result = PR_E_NO_HANDLER;
    // By position: a handler that registers rows may grow the chain.
    for (std::size_t position = 0; position < descriptors.size(); ++position) {
        const Descriptor descriptor = descriptors[position];
        request.row = descriptor.row;
        const bool multi_valued = descriptor.row->flags.has(PropFlag::multi_valued);
        if (address.index < 0 || (address.index > 1 && !multi_valued)) return PR_E_INDEX;
        result = descriptor.check ? descriptor.check(request) : 0;
        if (result == 0) result = new_value ? write(descriptor, request, *new_value) : read(descriptor, request);
        if (result != PR_E_NO_HANDLER) break;
    }
    return result;
}

int fetch_as(const PropAddress& address, PropType type, PropValue& value) {
    if (prop_fetch(address, value) == 0 && !value.convert_to(type)) last_error = PR_E_VALUE;
    return last_error;
}

}  // namespace

DynamicProperties prop_dynamic;

bool PropValue::convert_to(PropType wanted) {
    if (wanted == PropType::text) {
        if (type != PropType::text) *this = type == PropType::real ? real_text(real) : std::to_string(integer);
        return true;
    }
    std::optional<double> number = type == PropType::real ? real : integer;
    if (type == PropType::text) number = wanted == PropType::yes_no ? parse_yes_no(text) : parse_real(text);
    if (!number) return false;
    if (wanted == PropType::real) {
        *this = *number;
        return true;
    }
    if (!(*number >= INT32_MIN && *number <= INT32_MAX)) return false;
    *this = wanted == PropType::yes_no ? std::int32_t{*number != 0} : static_cast<std::int32_t>(*number);
    type = wanted;
    return true;
}

int prop_register_tables(std::span<const PropName> names, std::span<const prop_spec_rec> specs, int first_id) {
    for (const prop_spec_rec& spec : specs) {
        for (const PropRow& row : spec.rows) {
            std::vector<Descriptor>& chain = registry().descriptors[key_of(row.property, spec.kind)];
            if (std::ranges::count(chain, &row, &Descriptor::row) == 0) chain.insert(chain.begin(), {&row, spec.check});
        }
    }
    NameTable* const table = free_slot(first_id);
    if (!table) return -1;
    for (const PropName& name : names) {
        table->ids.emplace(name.name, name.property);
        table->names.emplace(name.property, name.name);
    }
    return 0;
}

int prop_lookup_name(std::string_view name) {
    int id = 0;
    any_slot([&](const NameTable& table) {
        const auto found = table.ids.find(name);
        if (found != table.ids.end()) id = found->second;
        return found != table.ids.end();
    });
    if (id == 0 && prop_dynamic.id_of) id = prop_dynamic.id_of(name);
    last_error = id > 0 ? 0 : PR_E_OBJECT;
    return id > 0 ? id : -1;
}

std::string_view prop_name_of(int property) {
    std::string_view name;
    any_slot([&](const NameTable& table) {
        const auto found = table.names.find(property);
        if (found != table.names.end()) name = found->second;
        return found != table.names.end();
    });
    return name;
}

int prop_fetch(const PropAddress& address, PropValue& value) {
    prop_request_rec request;
    last_error = dispatch(address, nullptr, request);
    if (last_error == 0) value = std::move(request.value);
    return last_error;
}

int prop_store(const PropAddress& address, PropValue value) {
    prop_request_rec request;
    return last_error = dispatch(address, &value, request);
}

int prop_fetch_int(const PropAddress& address) {
    PropValue value;
    return fetch_as(address, PropType::integer, value) == 0 ? value.integer : last_error;
}

double prop_fetch_dbl(const PropAddress& address) {
    PropValue value;
    return fetch_as(address, PropType::real, value) == 0 ? value.real : 0.0;
}

std::optional<std::string> prop_fetch_str(const PropAddress& address) {
    PropValue value;
    if (fetch_as(address, PropType::text, value) != 0) return std::nullopt;
    return std::move(value.text);
}

void prop_item_count_hook_install(PropItemCountHook hook, PropItemCountHook& previous) {
    static std::vector<PropItemCountHook> installed;
    if (!hook || std::find(installed.begin(), installed.end(), hook) != installed.end()) return;
    installed.push_back(hook);
    previous = std::exchange(prop_item_count_hook, hook);
}

int prop_item_count_pass_on(PropItemCountHook previous, ItemCountQuery query, prop_request_rec& request) {
    return previous ? previous(query, request) : -1;
}

bool prop_pixels_follow(prop_request_rec& request) {
    return prop_item_count_hook && prop_item_count_hook(ItemCountQuery::geometry, request) == 0;
}

int prop_num_items(const PropAddress& address) {
    PropAddress value_address = address;
    value_address.index = 1;
    prop_request_rec first;
    int result = dispatch(value_address, nullptr, first);
    const auto ask_hook = [&](ItemCountQuery query) {
        return prop_item_count_hook ? prop_item_count_hook(query, first) : -1;
    };
    if (result == 0) {
        if (const int count = ask_hook(ItemCountQuery::current); count >= 0) return prop_note_result(count);
        if (const int count = ask_hook(ItemCountQuery::in_use); count >= 0) return prop_note_result(count);
    }
    const int maximum = result == 0 ? ask_hook(ItemCountQuery::maximum) : -1;
    while (result == 0 && (maximum < 0 || value_address.index <= maximum)) {
        ++value_address.index;
        prop_request_rec request;
        result = dispatch(value_address, nullptr, request);
    }
    if (result != 0 && result != PR_E_INDEX) return prop_note_result(result);
    return prop_note_result(value_address.index - 1);
}

const PropRow* prop_row_of(ObjectId object, int property) {
    prop_request_rec request;
    return dispatch({object, property}, nullptr, request) == PR_E_NO_HANDLER ? nullptr : request.row;
}

const PropRow* prop_registered_row(int property, ObjectKind kind) {
    const auto found = registry().descriptors.find(key_of(property, kind));
    return found != registry().descriptors.end() ? found->second.front().row : nullptr;
}

std::vector<const PropRow*> prop_registered_rows(int property, ObjectKind kind) {
    std::vector<const PropRow*> rows;
    const auto found = registry().descriptors.find(key_of(property, kind));
    if (found != registry().descriptors.end())
        std::ranges::transform(found->second, std::back_inserter(rows), &Descriptor::row);
    return rows;
}

int prop_last_error() { return last_error; }

int prop_note_result(int result) {
    last_error = std::min(result, 0);
    return result;
}

int prop_error_message(int error) {
    switch (error) {
        case PR_E_MALLOC: return SM_MALLOC;
        case PR_E_OBJECT_ID: return SM_PR_OBJID;
        case PR_E_OBJECT: return SM_PR_OBJECT;
        case PR_E_NO_ITEMS: return SM_PR_NO_ITEMS;
        case PR_E_NO_HANDLER: return SM_BADPROP;
        case PR_E_INDEX: return SM_PR_INDEX;
        case PR_E_VALUE: return SM_PR_VALUE;
        case PR_E_NOT_APPLICABLE: return SM_PR_OBJECT_TYPE;
        case PR_E_ITEM_RANGE:
        case PR_E_ELEMENT_RANGE: return SM_PR_ITEM;
        case PR_E_READ_ONLY: return SM_PR_READ_ONLY;
        default: return SM_PR_ERROR;
    }
}

}  // namespace kov
