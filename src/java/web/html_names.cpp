#include "java/web/html_names.h"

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

bool exported(const field_rec& field) {
    return prop_fetch_int({obj_id_of(const_cast<field_rec&>(field)), PR_EXPORT_TO_HTML}) == 1;
}

bool single_choice(group_rec& group) { return prop_fetch_int({obj_id_of(group), PR_NUM_OF_SELECTIONS}) == PV_1; }

std::string group_html_name(group_rec& group) {
    const std::string_view name = group.object_name();
    if (!name.empty()) return "sgn_" + std::string(name);
    return std::string("sgn__default_") + (single_choice(group) ? "radio" : "checkbox") + "__";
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

bool shows_hidden_state(const field_rec& field) {
    return field.hidden != HiddenState::shown || (field.grid && field.grid->hidden != HiddenState::shown);
}

int get_field_name(prop_request_rec& request) {
    auto& field = static_cast<field_rec&>(*request.object);
    const element_rec* element = &field.first();
    if (request.item >= 1) {
        const int index = request.addressing == ItemAddressing::elements
                              ? request.item - 1
                              : request.item - fld_occurrence_of_element(field.first());
        if (index < 0 || index >= field.element_count()) return PR_E_NO_ITEMS;
        if (web_rep_type(field.elements[index]) >= 0) element = &field.elements[index];
    }
    const int occurrence = fld_occurrence_of_element(*element);
    if (!shows_hidden_state(field)) {
        switch (web_rep_type(*element)) {
            case 2:
            case 20: request.value.text = element_name("", field, occurrence); return 0;
            case 3: request.value.text = element_name("m", field, 0); return 0;
            case 4: request.value.text = element_name("sp", field, occurrence); return 0;
            case 5:
            case 6:
            case 7:
                request.value.text = field.group ? group_html_name(*field.group) : "sgn__default_checkbox__";
                return 0;
            case 8: request.value.text = element_name("so", field, 0); return 0;
            case 9: request.value.text = element_name("sl", field, 0); return 0;
        }
    }
    if (!exported(field)) return PR_E_NOT_APPLICABLE;
    request.value.text = element_name("", field, occurrence);
    return 0;
}

int get_group_name(prop_request_rec& request) {
    request.value.text = group_html_name(static_cast<group_rec&>(*request.object));
    return 0;
}

int protected_occurrence(const element_rec& element) {
    const ObjectId id = obj_id_of(*element.field);
    const int occurrence = fld_occurrence_of_element(element);
    return prop_fetch_int({id, PR_FOCUS_PROTECTION, occurrence}) == 1 ||
           prop_fetch_int({id, PR_INPUT_PROTECTION, occurrence}) == 1;
}

}  // namespace

int web_rep_type(const element_rec& element) {
    const field_rec& field = *element.field;
    int type = static_cast<int>(field.widget_kind);
    if (type == 10 || type == 11 || type == 12) type = 2;
    if (!(type >= 1 && type <= 9) && type != 20) return -1;
    auto& object = const_cast<field_rec&>(field);
    if (prop_fetch_int({obj_id_of(object), PR_ACTIVE}) == 0) type = 1;
    const bool in_grid = field.grid != nullptr;
    if (in_grid && grid_is_label_member(field) && (type == 2 || type == 3 || type == 9)) type = 1;
    if (type == 2 && protected_occurrence(element)) type = 1;
    if (in_grid) {
        if (type == 3) return 2;
        if (type == 9) return field.group || field.list_box_type == 3 ? 5 : 4;
        return type == 2 ? 2 : 1;
    }
    if ((type == 3 || type == 9) && !element.is_first()) return -1;
    return type;
}

PropRow html_name_field_row() { return {PR_HTML_NAME, PropType::text, get_field_name, nullptr, 0, PropFlag::per_item}; }

PropRow html_name_group_row() { return {PR_HTML_NAME, PropType::text, get_group_name}; }

}  // namespace kov
