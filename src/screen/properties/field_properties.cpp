// A field's text, state, looks and memberships.
#include <algorithm>

#include "fields/bit_operations.h"
#include "fields/field_info.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "fields/selection_groups.h"
#include "fields/sync_groups.h"
#include "menus/arrays/value_arrays.h"
#include "menus/grids/grid.h"
#include "menus/menu/manager.h"
#include "menus/tabs/tab.h"
#include "runtime/display_hook.h"
#include "screen/objects/object_state.h"
#include "screen/objects/table_views.h"
#include "screen/properties/object_operations.h"
#include "screen/properties/rebuild.h"
#include "screen/properties/redisplay.h"
#include "screen/properties/rows.h"

namespace kov::base_properties {
namespace {

int get_value(Request& request) {
    const reference_rec reference = *ref_from_field(field_of(request), occurrence_of(request));
    return answer(request, request.item == 0 ? ref_get_whole_text(reference) : ref_get_text(reference));
}

int set_value(Request& request) {
    const reference_rec first = ref_from_element(field_of(request).first());
    if (request.item == 0 && first.is_word_wrapped())
        return accepted(fld_ww_replace_ref(first, request.value.text) >= 0);
    return accepted(fld_put_field_occurrence(field_of(request), occurrence_of(request), request.value.text) == 0);
}

// Unlike a value, a label is never cut: the field grows.
int set_label(Request& request) {
    field_rec& field = field_of(request);
    const int missing = static_cast<int>(request.value.text.size()) - fld_onscreen_length(field);
    if (missing > 0) {
        const int data_length = field.data_length() + missing;
        if (!obj_set_field_length(field, field.shift ? field.length : data_length, data_length)) return PR_E_VALUE;
    }
    if (const int result = set_value(request)) return result;
    const tab_card_rec* card = tab_get_card_record(field);
    if (card && card->control) tab_select_default_card(*card->control->box);
    return 0;
}

int get_control_string(Request& request) {
    const auto command = attr_item_source_text(field_of(request), PR_CONTROL_STRING, occurrence_of(request));
    return answer(request, command.value_or(std::string()));
}

int set_control_string(Request& request) {
    field_rec& field = field_of(request);
    const int last = request.item != 0 ? request.item : stored_occurrences(field);
    for (int occurrence = occurrence_of(request); occurrence <= last; ++occurrence) {
        if (!attr_set_item_source_text(field, PR_CONTROL_STRING, occurrence, request.value.text)) return PR_E_VALUE;
    }
    return 0;
}

int get_field_number(Request& request) {
    const field_rec& field = field_of(request);
    const element_rec* element = request.item != 0 ? fld_shown_element(field, request.item) : &field.first();
    return answer(request, element ? element->field_number : 0);
}

int set_hidden(Request& request) {
    if (!value_between(request, PV_NO, PV_ALWAYS)) return PR_E_VALUE;
    scr_set_object_state_bits(field_of(request), static_cast<HiddenState>(request.value.integer));
    return 0;
}

int set_selected(Request& request) {
    return accepted(fld_group_select(field_of(request), occurrence_of(request), request.value.integer != 0) == 0);
}

// An ActiveX control's class id is a presentation setting.
int get_class_id(Request& request) {
    return answer(request, scr_px_flag_get(*request.object, PxSetting::activex_class_id));
}

int set_class_id(Request& request) {
    return accepted(scr_px_flag_set(*request.object, PxSetting::activex_class_id, request.value.text));
}

int set_echo_character(Request& request) {
    ItemList& items = request.object->items;
    if (request.value.text.size() > 1) return PR_E_VALUE;
    if (!request.value.text.empty()) return accepted(scr_item_set(items, ItemCode::echo_character, request.value.text));
    scr_item_set(items, ItemCode::echo_character, std::nullopt);
    return 0;
}

// The border item holds a style and a caption, and is only there for a field with a border.
struct Border {
    int style = 1;
    std::string caption;
};

Border border_of(const Request& request) {
    const auto item = scr_item_scan(request.object->items, ItemCode::border);
    return item ? Border{item->byte(0), std::string(item->text(1))} : Border{};
}

int change_border(const Request& request, const std::optional<Border>& border) {
    object_rec& field = *request.object;
    obj_mark_dirty(field);
    if (!border) {
        scr_item_set(field.items, ItemCode::border, std::nullopt);
    } else if (!scr_item_set_text(field.items, ItemCode::border, static_cast<char>(border->style) + border->caption)) {
        return PR_E_VALUE;
    }
    obj_show_anew(field);
    return 0;
}

int set_border_style(Request& request) {
    if (!value_between(request, 0, max_border_style)) return PR_E_VALUE;
    return change_border(request, Border{request.value.integer, border_of(request).caption});
}

int set_group(Request& request) {
    field_rec& field = field_of(request);
    group_rec* group = related_object<group_rec>(request);
    if (!group && request.value.integer != 0) return PR_E_VALUE;
    field.group = group;
    obj_screen_rebuild(*field.owner);
    obj_show_anew(field);
    return 0;
}

int set_sync_group(Request& request) {
    field_rec& field = field_of(request);
    if (field.grid) return PR_E_NOT_APPLICABLE;
    if (sync_group_rec* group = related_object<sync_group_rec>(request))
        return accepted(fld_sync_add_array(*group, field) == 0);
    if (request.value.integer != 0) return PR_E_VALUE;
    fld_sync_remove_array(field);
    return 0;
}

int set_table_view(Request& request) {
    table_view_rec* view = related_object<table_view_rec>(request);
    if (!view && request.value.integer != 0) return PR_E_VALUE;
    field_of(request).table_view = view;
    tv_relink_members(screen_of(request));
    return 0;
}

int set_grid(Request& request) {
    box_rec* grid = related_object<box_rec>(request);
    if (request.value.integer != 0 && !(grid && grid_get_record(*grid))) return PR_E_VALUE;
    if (!grid_is_member_kind(field_of(request).widget_kind)) return PR_E_NOT_APPLICABLE;
    if (grid_set_membership(grid, field_of(request), 0) != 0) return PR_E_VALUE;
    obj_screen_rebuild(screen_of(request));
    return 0;
}

constexpr PropRow rows[] = {
    {PR_VALUE, text, get_value, set_value, 0, {PropFlag::per_item, PropFlag::always_set}},
    {PR_LABEL, text, get_value, set_label, 0, PropFlag::per_item},
    {PR_CONTROL_STRING, text, get_control_string, set_control_string, 0, PropFlag::per_item},
    {PR_FLDNUM, integer, get_field_number, nullptr, 0, PropFlag::per_item},
    {PR_HIDDEN, integer, [](Request& r) { return answer(r, with(field_of(r).hidden)); }, set_hidden},
    {PR_SELECTED, yes_no,
     [](Request& r) { return answer(r, scr_is_occurrence_selected(field_of(r), occurrence_of(r))); }, set_selected, 0,
     PropFlag::per_item},

    item_row(PR_PASSWORD_CHAR, ItemCode::echo_character, text, then<set_echo_character, obj_show_anew>),
    {PR_BORDER, yes_no, [](Request& r) { return answer(r, r.object->items.has(ItemCode::border)); },
     [](Request& r) { return change_border(r, r.value.integer != 0 ? std::optional(Border{}) : std::nullopt); }},
    {PR_BORDER_STYLE, integer, [](Request& r) { return answer(r, border_of(r).style); }, set_border_style, 0,
     PropFlag::always_set},
    {PR_TITLE, text, [](Request& r) { return answer(r, border_of(r).caption); },
     [](Request& r) {
         return change_border(r, Border{border_of(r).style, r.value.text});
     }},

    item_row(PR_AUTO_HELP, ItemCode::automatic_help),
    item_row(PR_AUTO_SELECTION, ItemCode::automatic_selection),
    item_row(PR_SUBMENU, ItemCode::submenu),
    item_row(PR_MENU_NAME, ItemCode::menu_name, text, then<prop_item_set, menu_remove_field_popup>),
    item_row(PR_MENU_SCRIPT_FILE, ItemCode::menu_script, text, then<prop_item_set, menu_remove_field_popup>),
    {PR_CLSID, text, get_class_id, then<set_class_id, obj_show_anew>},

    {PR_GROUP, integer, [](Request& r) { return answer_object(r, field_of(r).group); }, set_group},
    {PR_SYNC_GROUP, integer, [](Request& r) { return answer_object(r, fld_sync_group_of(field_of(r))); },
     set_sync_group},
    {PR_TABLE_VIEW, integer, [](Request& r) { return answer_object(r, field_of(r).table_view); }, set_table_view},
    {PR_GRID, integer, [](Request& r) { return answer_object(r, field_of(r).grid); }, set_grid},
};

// The position counts from 1, and 0 means no mnemonic.
int get_mnemonic(Request& request) {
    const auto item = scr_item_scan(request.object->items, ItemCode::mnemonic);
    return answer(request, item && item->byte(0) != inactive_mnemonic ? item->byte(0) + 1 : 0);
}

int set_mnemonic(Request& request) {
    if (!value_between(request, 0, inactive_mnemonic - 1)) return PR_E_VALUE;
    object_rec& object = *request.object;
    scr_item_set(object.items, ItemCode::mnemonic, std::nullopt);
    if (request.value.integer != 0) {
        scr_item_set(object.items, ItemCode::mnemonic, std::string(1, static_cast<char>(request.value.integer - 1)));
    }
    if (auto* field = object_cast<field_rec>(&object)) {
        for (element_rec& element : field->elements) send_notice(PX_EV_FIELD_TEXT_OFFSET, 0, &element);
    } else {
        send_notice(PX_EV_WIDGET_TITLE_LOOK, 0, &box_of(request));
    }
    obj_mark_dirty(object);
    return 0;
}

constexpr PropRow mnemonic_rows[] = {{PR_MNEMONIC_POSITION, integer, get_mnemonic, set_mnemonic}};

constexpr PropRow caption_rows[] = {
    item_row(PR_SIZE_TO_CONTENTS, ItemCode::size_to_contents, yes_no, then<prop_item_set, obj_show_anew>),
};

}  // namespace

void register_field_properties() {
    register_rows({ObjectKind::field}, rows);
    register_rows({ObjectKind::field, ObjectKind::box}, mnemonic_rows);
    register_rows({ObjectKind::field, ObjectKind::label}, caption_rows);
}

}  // namespace kov::base_properties
