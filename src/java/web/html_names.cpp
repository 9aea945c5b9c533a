#include "java/web/html_names.h"

#include <optional>
#include <string>
#include <string_view>

#include <kov/properties.h>
#include <kov/web.h>

#include "fields/field_info.h"
#include "java/web/web_properties.h"
#include "menus/grids/grid.h"
#include "objects/box.h"
#include "objects/groups.h"

namespace kov {
namespace {

using enum WidgetKind;

constexpr int no_web_type = -1;
// A list box in a grid whose list type is this one is shown as toggles.
constexpr std::uint8_t toggle_list = 3;

bool exported(field_rec& field) { return prop_fetch_int({obj_id_of(field), PR_EXPORT_TO_HTML}) == 1; }

bool single_choice(group_rec& group) { return prop_fetch_int({obj_id_of(group), PR_NUM_OF_SELECTIONS}) == PV_1; }

std::string default_group_name(bool radio) {
    return std::string("sgn__default_") + (radio ? "radio" : "checkbox") + "__";
}

std::string group_html_name(group_rec& group) {
    const std::string_view name = group.object_name();
    if (!name.empty()) return "sgn_" + std::string(name);
    return default_group_name(single_choice(group));
}

// A field's name in a form: a prefix by its representation, then its name or number, and the occurrence where the
// representation has one for each.
std::string element_name(std::string_view prefix, const field_rec& field, int occurrence) {
    const std::string name(field.object_name());
    const std::string start(prefix);
    if (!name.empty() && occurrence > 0) return start + "i_" + std::to_string(occurrence) + "_" + name;
    if (!name.empty()) return start + "n_" + name;
    if (occurrence > 0) return start + "o_" + std::to_string(occurrence) + "_" + std::to_string(field.number());
    return start + "f_" + std::to_string(field.number());
}

bool is_protected(const element_rec& element) {
    const ObjectId id = obj_id_of(*element.field);
    const int occurrence = fld_occurrence_of_element(element);
    return prop_fetch_int({id, PR_FOCUS_PROTECTION, occurrence}) == 1 ||
           prop_fetch_int({id, PR_INPUT_PROTECTION, occurrence}) == 1;
}

// Scales and combo boxes are text inputs on a page; kinds that a page cannot show have no representation.
std::optional<WidgetKind> page_kind(WidgetKind kind) {
    switch (kind) {
        case horizontal_scale:
        case vertical_scale:
        case combo_box: return single_line_text;
        case dynamic_label:
        case single_line_text:
        case multiline_text:
        case push_button:
        case toggle_button:
        case radio_button:
        case check_box:
        case option_menu:
        case list_box:
        case activex: return kind;
        default: return std::nullopt;
    }
}

// In a grid a text area is a text input and a list a button or a toggle; everything else but a text input is text.
WidgetKind grid_cell_kind(const field_rec& field, WidgetKind kind) {
    if (kind == multiline_text || kind == single_line_text) return single_line_text;
    if (kind == list_box) return field.group || field.list_box_type == toggle_list ? toggle_button : push_button;
    return dynamic_label;
}

// What shows an element on a page, as the widget that would show it here; none when nothing does.
std::optional<WidgetKind> web_kind(const element_rec& element) {
    field_rec& field = *element.field;
    std::optional<WidgetKind> kind = page_kind(field.widget_kind);
    if (!kind) return std::nullopt;
    if (prop_fetch_int({obj_id_of(field), PR_ACTIVE}) == 0) kind = dynamic_label;
    const bool in_grid = field.grid != nullptr;
    const bool takes_input = kind == single_line_text || kind == multiline_text || kind == list_box;
    if (in_grid && takes_input && grid_is_label_member(field)) kind = dynamic_label;
    if (kind == single_line_text && is_protected(element)) kind = dynamic_label;
    if (in_grid) return grid_cell_kind(field, *kind);
    // A text area and a list are one control for all their elements.
    if ((kind == multiline_text || kind == list_box) && !element.is_first()) return std::nullopt;
    return kind;
}

// The name that an element's representation gives it; none for plain text and for no representation.
std::optional<std::string> represented_name(const element_rec& element) {
    field_rec& field = *element.field;
    const int occurrence = fld_occurrence_of_element(element);
    switch (web_kind(element).value_or(plain)) {
        case single_line_text:
        case activex: return element_name("", field, occurrence);
        case multiline_text: return element_name("m", field, 0);
        case push_button: return element_name("sp", field, occurrence);
        case toggle_button:
        case radio_button:
        case check_box: return field.group ? group_html_name(*field.group) : default_group_name(false);
        case option_menu: return element_name("so", field, 0);
        case list_box: return element_name("sl", field, 0);
        default: return std::nullopt;
    }
}

bool hidden_here(const field_rec& field) { return field.is_hidden() || (field.grid && field.grid->is_hidden()); }

int get_field_name(prop_request_rec& request) {
    auto& field = static_cast<field_rec&>(*request.object);
    const element_rec* element = &field.first();
    if (request.item >= 1) {
        const int index = request.addressing == ItemAddressing::elements
                              ? request.item - 1
                              : request.item - fld_occurrence_of_element(field.first());
        if (index < 0 || index >= field.element_count()) return PR_E_NO_ITEMS;
        if (web_kind(field.elements[index])) element = &field.elements[index];
    }
    if (!hidden_here(field)) {
        if (std::optional<std::string> name = represented_name(*element)) {
            request.value.text = std::move(*name);
            return 0;
        }
    }
    if (!exported(field)) return PR_E_NOT_APPLICABLE;
    request.value.text = element_name("", field, fld_occurrence_of_element(*element));
    return 0;
}

int get_group_name(prop_request_rec& request) {
    request.value.text = group_html_name(static_cast<group_rec&>(*request.object));
    return 0;
}

}  // namespace

int web_rep_type(const element_rec& element) {
    const std::optional<WidgetKind> kind = web_kind(element);
    return kind ? static_cast<int>(*kind) : no_web_type;
}

PropRow html_name_field_row() { return {PR_HTML_NAME, PropType::text, get_field_name, nullptr, 0, PropFlag::per_item}; }

PropRow html_name_group_row() { return {PR_HTML_NAME, PropType::text, get_group_name}; }

}  // namespace kov
