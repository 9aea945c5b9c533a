#include "screen/properties/object_operations.h"

#include <algorithm>

#include "fields/local_data_blocks.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "fields/sync_groups.h"
#include "menus/arrays/items.h"
#include "menus/arrays/value_arrays.h"
#include "menus/choices/option_menu.h"
#include "menus/grids/grid.h"
#include "menus/tabs/tab.h"
#include "objects/containers.h"
#include "objects/fonts.h"
#include "objects/names.h"
#include "objects/properties.h"
#include "objects/report_hook.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/cursor/current_field.h"
#include "screen/display/marks.h"
#include "screen/keys/timers.h"
#include "screen/objects/boxes.h"
#include "screen/objects/groups.h"
#include "screen/objects/labels.h"
#include "screen/objects/table_views.h"
#include "screen/properties/object_references.h"
#include "screen/properties/rebuild.h"
#include "screen/properties/redisplay.h"
#include "screen/properties/rows.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

std::vector<ObjectDeleter>& deleters() { return immortal<std::vector<ObjectDeleter>>(); }

void copy_occurrences(const field_rec& source, field_rec& copy) {
    reference_rec from = ref_from_element(source.first());
    reference_rec to = ref_from_element(copy.first());
    if (from.is_word_wrapped()) {
        ref_seek_occurrence(from, 1);
        fld_ww_replace_ref(to, ref_get_whole_text(from), true);
        return;
    }
    for (int occurrence = 1; occurrence <= base_properties::stored_occurrences(source); ++occurrence) {
        if (ref_seek_occurrence(from, occurrence) && ref_seek_occurrence(to, occurrence))
            ref_commit(to, ref_fetch(from));
    }
}

void copy_occurrence_values(const field_rec& source, field_rec& copy) {
    for (const prop_value_array_rec* values : attr_item_sources(source)) {
        for (int occurrence = 1; occurrence <= values->item_count; ++occurrence) {
            if (const auto text = attr_item_source_text(source, values->key, occurrence)) {
                attr_set_item_source_text(copy, values->key, occurrence, *text);
            }
        }
    }
}

// Drops what the screen remembers of a field that is about to go.
void forget_field(screen_rec& screen, field_rec& field) {
    if (screen.current_element && screen.current_element->field == &field) screen.current_element = nullptr;
    if (screen.focused_button == &field) screen.focused_button = nullptr;
    if (screen.entered.tab_card == &field) screen.entered.tab_card = nullptr;
    if (field.table_view) std::erase(field.table_view->members, &field);
    if (screen.has(ScreenFlag::local_data_block)) ldb_entries_changed();
    scr_unlist_for_redisplay(field);
}

void delete_group(group_rec& group) {
    screen_rec& screen = *group.owner;
    for (const auto& field : screen.fields) {
        if (field->group == &group) field->group = nullptr;
    }
    if (screen.entered.group == &group) screen.entered.group = nullptr;
    if (screen.current_group == &group) screen.current_group = nullptr;
    obj_release_links(group);
    std::erase_if(screen.groups, [&](const auto& owned) { return owned.get() == &group; });
    obj_screen_rebuild(screen);
}

void move_field(field_rec& field, int lines, int columns) {
    obj_mark_dirty(field);
    for (element_rec& element : field.elements) {
        element.line = static_cast<std::uint8_t>(element.line + lines);
        element.column = static_cast<std::uint8_t>(element.column + columns);
    }
    obj_mark_dirty(field);
    send_notice(PX_EV_ARRAY_GEOMETRY, 0, &field);
    send_notice(PX_EV_ARRAY_RELAYOUT, 0, &field);
}

object_rec* copy_object(object_rec& target, object_rec& source) {
    if (source.kind == ObjectKind::report_node) {
        NodeCreation creation{&target, &source};
        call_report_hook(ReportEvent::create_node, 0, &creation);
        return creation.result;
    }
    auto* screen = object_cast<screen_rec>(&target);
    if (!screen) return nullptr;
    object_rec* copy = nullptr;
    if (const auto* field = object_cast<field_rec>(&source)) copy = fld_copy_to_screen(*screen, *field);
    if (const auto* label = object_cast<label_rec>(&source)) copy = &scr_label_copy(*screen, *label);
    if (const auto* box = object_cast<box_rec>(&source)) copy = &scr_box_copy(*screen, *box);
    return copy;
}

int delete_object(object_rec& object) {
    for (const ObjectDeleter deleter : deleters()) {
        if (const int result = deleter(object); result != PR_E_NO_HANDLER) return result;
    }
    return obj_delete_by_kind(object) ? 0 : PR_E_NOT_APPLICABLE;
}

}  // namespace

field_rec* fld_copy_to_screen(screen_rec& screen, const field_rec& field) {
    const CurrentScreenScope scope(screen);
    const bool name_in_use = obj_name_in_use(screen, field.object_name());
    field_rec& copy = *screen.fields.emplace_back(std::make_unique<field_rec>(&screen));
    copy.items = field.items;
    if (name_in_use) scr_item_set(copy.items, ItemCode::name, std::nullopt);
    copy.length = field.length;
    copy.widget_kind = field.widget_kind;
    copy.hidden = field.hidden;
    copy.shift = field.shift;
    copy.list_box_type = field.list_box_type;
    copy.elements = field.elements;
    for (element_rec& element : copy.elements) {
        element.field = &copy;
        element.field_number = 0;
    }
    obj_screen_rebuild(screen);
    {
        const ScopedValue no_display(display_hook, nullptr);
        const ScopedValue no_database(database_hook, nullptr);
        if (const scroll_rec* scroll = field.scroll) {
            scrl_make_scrolling(
                copy, {scroll->asked_maximum, scroll->page_step, scroll->flags.without(ScrollFlag::last_used_valid)});
        }
        copy_occurrences(field, copy);
        copy_occurrence_values(field, copy);
    }
    scr_font_apply(copy);
    send_notice(PX_EV_ARRAY_CREATE, 0, &copy);
    obj_mark_dirty(copy);
    return &copy;
}

void obj_destroy_widget(field_rec& field) {
    screen_rec& screen = *field.owner;
    if (field.widget_kind == WidgetKind::tab_card) tab_free_card(field);
    obj_release_links(field);
    send_notice(PX_EV_ARRAY_DESTROY, 0, &field);
    call_report_hook(ReportEvent::object_freed, 0, &field);
    grid_forget_member(field);
    menu_opt_free_list(field, true);
    if (field.scroll) scrl_item_release(*field.scroll);
    forget_field(screen, field);

    // From the back, where a screen that is being freed takes its fields from.
    const auto owned = std::find_if(screen.fields.rbegin(), screen.fields.rend(),
                                    [&](const auto& candidate) { return candidate.get() == &field; });
    std::erase_if(screen.elements, [&](const element_rec* element) { return element && element->field == &field; });
    if (owned != screen.fields.rend()) screen.fields.erase(std::next(owned).base());
}

void obj_delete_widget(field_rec& field) {
    screen_rec& screen = *field.owner;
    const CurrentScreenScope scope(screen);
    if (screen.current_element && screen.current_element->field == &field) scr_set_current_field(screen, nullptr);
    for (const element_rec& element : field.elements) key_remove_widget_timeouts(screen.handle, element.field_number);
    obj_mark_dirty(field);
    obj_destroy_widget(field);
    obj_screen_rebuild(screen);
}

bool obj_delete_by_kind(object_rec& object) {
    switch (object.kind) {
        case ObjectKind::field: obj_delete_widget(static_cast<field_rec&>(object)); return true;
        case ObjectKind::label: scr_label_free(static_cast<label_rec&>(object)); return true;
        case ObjectKind::box: scr_box_free(static_cast<box_rec&>(object)); return true;
        case ObjectKind::group: delete_group(static_cast<group_rec&>(object)); return true;
        case ObjectKind::sync_group: fld_sync_free_group(static_cast<sync_group_rec&>(object)); return true;
        case ObjectKind::table_view: tv_free(static_cast<table_view_rec&>(object)); return true;
        case ObjectKind::report_node: call_report_hook(ReportEvent::delete_node, 0, &object); return true;
        default: return false;
    }
}

void obj_move_by(object_rec& object, int lines, int columns) {
    const ObjectExtent extent = obj_extent(object);
    const auto* field = object_cast<field_rec>(&object);
    const int last_column = field ? field->elements.back().column : extent.right;
    lines = std::max(std::min(lines, max_screen_size - 1 - extent.bottom), -extent.top);
    columns = std::max(std::min(columns, max_screen_size - 1 - last_column), -extent.left);
    if (lines == 0 && columns == 0) return;

    if (field) move_field(static_cast<field_rec&>(object), lines, columns);
    if (auto* label = object_cast<label_rec>(&object))
        scr_label_move(*label, extent.top + lines, extent.left + columns);
    auto* box = object_cast<box_rec>(&object);
    if (box && box->has(BoxFlag::tab_control)) return tab_move_control(*box, lines, columns);
    if (box) scr_box_move(*box, extent.top + lines, extent.left + columns);
}

bool fld_object_has_value(const object_rec& object) {
    const auto* field = object_cast<field_rec>(&object);
    if (!field) return false;
    constexpr WidgetKind without_value[] = {WidgetKind::push_button, WidgetKind::chart, WidgetKind::tab_card,
                                            WidgetKind::activex, WidgetKind::link};
    return std::ranges::count(without_value, field->widget_kind) == 0;
}

std::string obj_tooltip_text(object_rec& object, int occurrence) {
    const auto* field = object_cast<field_rec>(&object);
    const auto own =
        field && occurrence > 0 ? attr_item_source_text(*field, PR_TOOLTIP_TEXT, occurrence) : std::nullopt;
    return own ? *own : std::string(object.items.text(ItemCode::tooltip));
}

void obj_add_deleter(ObjectDeleter deleter) {
    if (std::ranges::count(deleters(), deleter) == 0) deleters().push_back(deleter);
}

}  // namespace kov

using namespace kov;

int sm_obj_copy_id(int target_screen, int source) try {
    object_rec* target = obj_from_id(target_screen);
    object_rec* original = obj_from_id(source);
    if (!target || !original) return prop_note_result(PR_E_OBJECT_ID);
    object_rec* copy = copy_object(*target, *original);
    return prop_note_result(copy ? obj_id_of(*copy) : PR_E_NOT_APPLICABLE);
}
KOV_BOUNDARY(-1)

int sm_obj_copy(const char* target_screen, const char* source) try {
    const ObjectId target = obj_id_parse(text_view(target_screen));
    const ObjectId original = obj_id_parse(text_view(source));
    return target < 0 || original < 0 ? prop_note_result(PR_E_OBJECT) : sm_obj_copy_id(target, original);
}
KOV_BOUNDARY(-1)

int sm_obj_delete_id(int object) try {
    object_rec* found = obj_from_id(object);
    return prop_note_result(found ? delete_object(*found) : PR_E_NOT_APPLICABLE);
}
KOV_BOUNDARY(-1)

int sm_obj_delete(const char* reference) try {
    const ObjectId id = obj_id_parse(text_view(reference));
    return id < 0 ? prop_note_result(PR_E_NOT_APPLICABLE) : sm_obj_delete_id(id);
}
KOV_BOUNDARY(-1)
