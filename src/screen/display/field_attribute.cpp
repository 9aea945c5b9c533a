// The attribute in which an element is shown.
#include <kov/display_attributes.h>

#include "fields/field_info.h"
#include "menus/tabs/tab.h"
#include "objects/colors.h"
#include "objects/screen.h"
#include "screen/cursor/field_search.h"
#include "screen/display/highlights.h"
#include "screen/display/marks.h"
#include "screen/mouse/selection.h"
#include "screen/objects/buttons.h"

namespace kov {
namespace {

DisplayAttribute as_current(DisplayAttribute attribute) { return highlighted(attribute, GA_CURMASK, GA_CURATT); }

DisplayAttribute as_block_cursor(DisplayAttribute attribute) { return (attribute | HILIGHT) ^ REVERSE; }

// A group with a marker beside each member needs no highlight to show what is selected.
bool shows_marker(const field_rec& field) { return field.group && field.group->flags.has(GroupFlag::has_choice_item); }

DisplayAttribute under_cursor(const element_rec& element, DisplayAttribute attribute, bool empty) {
    const field_rec& field = *element.field;
    const screen_rec& screen = *field.owner;
    const DisplayAttribute as_text = option(IN_BLOCK) != OK_NOBLOCK ? as_block_cursor(attribute) : attribute;
    const DisplayAttribute as_entry = &screen == current_screen ? as_current(attribute) : attribute;

    switch (field.widget_kind) {
        case WidgetKind::single_line_text:
        case WidgetKind::multiline_text:
        case WidgetKind::combo_box: return as_text;
        case WidgetKind::push_button: return as_current(attribute);
        case WidgetKind::toggle_button:
        case WidgetKind::list_box: return as_entry;
        case WidgetKind::tab_card: return as_block_cursor(attribute);
        case WidgetKind::plain: break;
        default: return attribute;
    }
    if (empty) return as_text;
    if (field.group && (!shows_marker(field) || field.group->flags.has(GroupFlag::multiple_choice))) return as_entry;
    const bool is_chosen_item = screen.has(ScreenFlag::menu_mode) && element.bits.has(ElementBit::menu) &&
                                screen.entered.field_number == element.field_number;
    return is_chosen_item ? as_block_cursor(attribute) : as_text;
}

bool shows_selection_by_colour(const field_rec& field) {
    const WidgetKind kind = field.widget_kind;
    return kind == WidgetKind::toggle_button || kind == WidgetKind::list_box ||
           (kind == WidgetKind::plain && !shows_marker(field));
}

DisplayAttribute compute_attribute(const element_rec& element) {
    const field_rec& field = *element.field;
    DisplayAttribute attribute = obj_field_display_attr(element);
    if (!field.owner || field.owner->has(ScreenFlag::local_data_block)) return attribute;

    screen_rec& screen = *field.owner;
    const bool live = !screen.has(ScreenFlag::display_only);
    const bool empty = inp_occurrence_is_empty(element);
    if (field.widget_kind == WidgetKind::tab_card && tab_is_current_card(field)) attribute = as_current(attribute);
    if (live && screen.current_element == &element) attribute = under_cursor(element, attribute, empty);
    if (!empty && (attribute & BLANK) == 0 && shows_selection_by_colour(field) && mouse_selection_shown(element)) {
        attribute = highlighted(attribute, GA_SELMASK, GA_SELATT);
    }
    if (live && scr_is_occurrence_inactive(screen, element.field_number, fld_occurrence_of_element(element)) == 1) {
        attribute = as_inactive(attribute);
    }
    return attribute;
}

}  // namespace

uint32_t scr_refresh_field(element_rec& element) {
    if (!element.bits.has(ElementBit::attribute_computed))
        scr_store_field_attribute(element, compute_attribute(element));
    return element.attribute;
}

void scr_store_field_attribute(element_rec& element, uint32_t attribute) {
    if (attribute != element.attribute) scr_mark_field_changed(element);
    element.attribute = attribute;
    element.bits.set(ElementBit::attribute_computed);
}

}  // namespace kov
