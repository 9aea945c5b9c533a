#include "com/activex/properties.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

#include <kov/properties.h>

#include "com/result.h"
#include "objects/com_hook.h"
#include "objects/field.h"
#include "objects/ids.h"
#include "objects/item_list.h"
#include "objects/presentation.h"
#include "objects/properties.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view ax_prefix = "ax_";
constexpr std::size_t max_item_text = 251;
constexpr std::size_t max_parsed_text = 256;
constexpr std::uint8_t property_sub_code = static_cast<std::uint8_t>(PxSetting::activex_properties);
constexpr std::uint32_t system_color = 0x80000000;

struct TypeTag {
    std::string_view tag;
    AxValueType type;
};
constexpr TypeTag type_tags[] = {{"(int)", AxValueType::integer},
                                 {"(bool)", AxValueType::boolean},
                                 {"(color)", AxValueType::color},
                                 {"(date)", AxValueType::date}};

// Index 25 has no name.
constexpr std::array<std::string_view, 31> system_color_names = {
    "ScrollBar",
    "Desktop",
    "ActiveCaption",
    "InactiveCaption",
    "Menu",
    "Window",
    "WindowFrame",
    "MenuText",
    "WindowText",
    "ActiveCaptionText",
    "ActiveBorder",
    "InactiveBorder",
    "AppWorkspace",
    "Highlight",
    "HighlightText",
    "Control",
    "ControlDark",
    "GrayText",
    "ControlText",
    "InactiveCaptionText",
    "ControlLightLight",
    "ControlDarkDark",
    "ControlLight",
    "InfoText",
    "Info",
    "",
    "HotTrack",
    "GradientActiveCaption",
    "GradientInactiveCaption",
    "MenuHighlight",
    "MenuBar",
};

struct NameEntry {
    std::string name;
    int id = 0;
};

// Sorted by name without case; ids follow the order of registration. Rows never move once made.
struct Registry {
    std::vector<NameEntry> names;
    std::deque<std::string> names_by_id;
    std::deque<PropRow> rows;
};
Registry& registry() {
    static Registry table;
    return table;
}

bool less_caseless(std::string_view a, std::string_view b) { return rt_compare_caseless(a, b) < 0; }

std::vector<NameEntry>::iterator position_of(std::string_view name) {
    std::vector<NameEntry>& names = registry().names;
    return std::lower_bound(names.begin(), names.end(), name, [](const NameEntry& entry, std::string_view wanted) {
        return less_caseless(entry.name, wanted);
    });
}

int lookup(std::string_view name) {
    const auto found = position_of(name);
    return found != registry().names.end() && equals_caseless(found->name, name) ? found->id : 0;
}

const std::string* name_of(int property) {
    const std::size_t index = static_cast<std::size_t>(property - first_ax_property);
    return property >= first_ax_property && index < registry().names_by_id.size() ? &registry().names_by_id[index]
                                                                                  : nullptr;
}

field_rec* control_widget(object_rec* object) {
    auto* field = object_cast<field_rec>(object);
    return field && field->widget_kind == WidgetKind::activex ? field : nullptr;
}

// The stored property of that name, and its position among the stored properties (from 1; one past the last when
// there is none).
struct Found {
    int position = 1;
    std::optional<AxPropertyItem> item;
    std::size_t text_length = 0;
};
Found find_item(const field_rec& widget, std::string_view name) {
    Found found;
    for (const item_rec& item : widget.items) {
        if (item.code != ItemCode::presentation || item.byte(0) != property_sub_code) continue;
        const std::string_view text = item.text(1);
        std::optional<AxPropertyItem> parsed = ax_property_parse_item(text);
        if (parsed && equals_caseless(parsed->name, name)) {
            found.item = std::move(parsed);
            found.text_length = text.size();
            return found;
        }
        ++found.position;
    }
    return found;
}

bool live(const field_rec& widget) { return com_is_on() && ax_has_control_hook && ax_has_control_hook(widget); }

long integer_value(std::string_view text) {
    return std::strtol(std::string(rt_skip_blanks(text)).c_str(), nullptr, 10);
}

int get_property(prop_request_rec& request) {
    field_rec* widget = control_widget(request.object);
    if (!widget) {
        com_record_result(com_type_e_wrongtypekind);
        return PR_E_NOT_APPLICABLE;
    }
    const std::string* name = name_of(request.property);
    if (!name) return PR_E_NO_HANDLER;
    const Found found = find_item(*widget, *name);
    // A property that is not stored yet can still be set.
    if (!found.item) return request.setting ? 0 : PR_E_NO_HANDLER;
    std::string value = found.item->value;
    // The read before a set answers what is stored, so that the set always goes on to the control.
    if (!request.setting && live(*widget)) {
        com_request_rec asked{.node = obj_id_lookup(obj_id_of(*widget)), .name = found.item->name.c_str()};
        if (com_request_hook(ComRequest::get_property, asked) != 0 || !asked.result) return PR_E_VALUE;
        value = asked.result;
    }
    switch (found.item->type) {
        case AxValueType::integer: request.value.text = std::to_string(integer_value(value)); break;
        case AxValueType::boolean: request.value.text = integer_value(value) != 0 ? "1" : "0"; break;
        case AxValueType::color:
            request.value.text = ax_color_to_text(static_cast<std::uint32_t>(std::strtoul(value.c_str(), nullptr, 10)));
            break;
        default: request.value.text = std::move(value); break;
    }
    return 0;
}

int set_property(prop_request_rec& request) {
    field_rec* widget = control_widget(request.object);
    if (!widget) {
        com_record_result(com_type_e_wrongtypekind);
        return PR_E_NOT_APPLICABLE;
    }
    const std::string* name = name_of(request.property);
    if (!name) return PR_E_NO_HANDLER;
    const std::string& text = request.value.text;
    if (text.size() + name->size() + 5 >= max_parsed_text) {
        com_record_result(com_e_invalidarg);
        return PR_E_VALUE;
    }
    const Found found = find_item(*widget, *name);
    AxPropertyItem stored = found.item.value_or(AxPropertyItem{.name = *name});
    const long number = integer_value(text);
    switch (stored.type) {
        case AxValueType::boolean: stored.value = number != 0 ? "-1" : "0"; break;
        case AxValueType::color: stored.value = ax_color_from_text(text); break;
        case AxValueType::integer: stored.value = std::to_string(number); break;
        default:
            if (!found.item && number != 0) {
                stored.type = AxValueType::integer;
                stored.value = std::to_string(number);
                break;
            }
            if (found.text_length >= max_item_text && stored.value == text) return 0;
            stored.value = text;
    }
    if (live(*widget)) {
        com_request_rec pushed{
            .node = obj_id_lookup(obj_id_of(*widget)), .name = stored.name.c_str(), .value = stored.value.c_str()};
        if (com_request_hook(ComRequest::put_property, pushed) != 0) return PR_E_VALUE;
    }
    const int put = scr_item_put(widget->items, ItemCode::presentation, property_sub_code, found.position,
                                 ax_property_make_item(stored));
    return put == 0 ? 0 : PR_E_VALUE;
}

const PropRow* row_of(int property, ObjectKind kind) {
    const std::size_t index = static_cast<std::size_t>(property - first_ax_property);
    if (kind != ObjectKind::field || property < first_ax_property || index >= registry().rows.size()) return nullptr;
    return &registry().rows[index];
}

int id_of(std::string_view name) {
    if (name.size() <= ax_prefix.size() || !starts_with_caseless(name, ax_prefix)) return 0;
    return ax_property_register(name.substr(ax_prefix.size()));
}

PropItemCountHook previous_count_hook = nullptr;

// One value each; other ids are for the hook that was there before.
int item_count(ItemCountQuery query, prop_request_rec& request) {
    if (name_of(request.property) && (query == ItemCountQuery::maximum || query == ItemCountQuery::current)) return 1;
    return prop_item_count_pass_on(previous_count_hook, query, request);
}

unsigned long hexadecimal(std::string_view digits) { return std::strtoul(std::string(digits).c_str(), nullptr, 16); }

}  // namespace

int ax_property_register(std::string_view name) {
    if (name.empty()) return 0;
    if (const int known = lookup(name)) return known;
    Registry& table = registry();
    if (table.names_by_id.size() >= max_ax_properties) return 0;
    const int id = first_ax_property + static_cast<int>(table.names_by_id.size());
    table.names.insert(position_of(name), {std::string(name), id});
    table.names_by_id.emplace_back(name);
    table.rows.push_back({id, PropType::text, get_property, set_property, 0, PropFlag::always_set});
    return id;
}

int ax_property_id(std::string_view name) { return id_of(name); }

void ax_property_register_object(const object_rec& object) {
    for (const item_rec& item : object.items) {
        if (item.code != ItemCode::presentation || item.byte(0) != property_sub_code) continue;
        if (const std::optional<AxPropertyItem> parsed = ax_property_parse_item(item.text(1))) {
            ax_property_register(parsed->name);
        }
    }
}

std::optional<AxPropertyItem> ax_property_parse_item(std::string_view text) {
    text = rt_skip_blanks(text.substr(0, max_parsed_text));
    AxPropertyItem item;
    if (text.starts_with('(')) {
        for (const TypeTag& tag : type_tags) {
            if (!text.starts_with(tag.tag)) continue;
            item.type = tag.type;
            text = rt_skip_blanks(text.substr(tag.tag.size()));
            break;
        }
    }
    const std::size_t equals = text.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    item.name = std::string(trim(text.substr(0, equals)));
    if (item.name.empty()) return std::nullopt;
    item.value = std::string(rt_skip_blanks(text.substr(equals + 1)));
    if (item.type == AxValueType::color) item.value = ax_color_from_text(item.value);
    return item;
}

std::string ax_property_make_item(const AxPropertyItem& item) {
    std::string text;
    for (const TypeTag& tag : type_tags) {
        if (tag.type == item.type) text = tag.tag;
    }
    text += item.name;
    text += '=';
    if (text.size() < max_item_text) text += std::string_view(item.value).substr(0, max_item_text - text.size());
    return text.substr(0, max_item_text);
}

std::string ax_color_from_text(std::string_view text) {
    text = rt_skip_blanks(text);
    std::uint32_t value = 0;
    if (text.starts_with('#')) {
        const unsigned long rgb = hexadecimal(text.substr(1));
        value = static_cast<std::uint32_t>((rgb >> 16 & 0xFF) | (rgb & 0xFF00) | (rgb & 0xFF) << 16);
    } else if (text.starts_with("&H") || text.starts_with("&h")) {
        value = static_cast<std::uint32_t>(hexadecimal(text.substr(2)));
    } else if (text.find('/') != std::string_view::npos) {
        std::uint32_t parts[3] = {};
        std::string_view rest = text;
        for (std::uint32_t& part : parts) {
            part = static_cast<std::uint32_t>(std::strtoul(std::string(rest).c_str(), nullptr, 10)) & 0xFF;
            const std::size_t slash = rest.find('/');
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
        value = parts[0] | parts[1] << 8 | parts[2] << 16;
    } else {
        value = static_cast<std::uint32_t>(std::strtoul(std::string(text).c_str(), nullptr, 10));
    }
    return std::to_string(value);
}

std::string ax_color_to_text(std::uint32_t value) {
    if (value < 0x1000000) return format_text("%u/%u/%u", value & 0xFF, value >> 8 & 0xFF, value >> 16 & 0xFF);
    std::string text = format_text("&H%.8x", value);
    const std::uint32_t index = value - system_color;
    if ((value & 0xFF000000) == system_color && index < system_color_names.size() &&
        !system_color_names[index].empty()) {
        text += ' ';
        text += system_color_names[index];
    }
    return text;
}

void ax_properties_install() {
    prop_dynamic = {id_of, row_of};
    prop_item_count_hook_install(item_count, previous_count_hook);
    ax_register_object_hook = ax_property_register_object;
}

}  // namespace kov
