#include <kov/display_attributes.h>
#include <kov/options.h>

#include "fields/field_info.h"
#include "fields/reference.h"
#include "fields/text_edits.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/grids/grid.h"
#include "menus/tabs/tab.h"
#include "menus/wrap/wrap.h"
#include "objects/application.h"
#include "objects/colors.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "screen/cursor/field_search.h"
#include "screen/objects/protection.h"

namespace kov {
namespace {

// A test either decides, or leaves the decision to the tests after it.
using Verdict = std::optional<Enterable>;

constexpr Enterable enterable_if(bool condition) { return condition ? Enterable::yes : Enterable::refused; }

bool is_out_of_sight(const screen_rec& screen, const field_rec& field, SearchFlags request) {
    if (!screen.has(ScreenFlag::display_only)) {
        if (field.is_hidden() || tab_widget_on_disabled_card(field)) return true;
        if (!request.has(Search::hidden_cards) && tab_widget_hidden(field)) return true;
    }
    if (field.grid && grid_is_hidden(field)) return true;
    return field.widget_kind == WidgetKind::tab_card && !request.has(Search::any_card_tab) &&
           !tab_is_current_card(field);
}

Enterable test_dynamic_label(const element_rec& label, int occurrence, SearchFlags request) {
    if (!request.has(Search::through_labels)) return Enterable::skip;
    if (inp_is_protected(label, Protection::tab, occurrence)) return Enterable::refused;
    const SearchFlags onward = request.without({Search::through_labels, Search::no_next_items});
    const FieldPosition start{label.field_number - 1, occurrence};
    return enterable_if(inp_find_field(start, onward, Direction::forward, SearchReach::one_step).has_value());
}

// Menu fields are chosen, not typed into, so their protection plays no part.
Verdict test_menu_or_data(const element_rec& element, bool empty, SearchFlags request) {
    const bool wants_menu = request.has(Search::menu);
    const bool is_menu = element.bits.has(ElementBit::menu);
    const bool mixing = option(AUTO_TOGGLE) == 1;
    const bool leaves_scope = request.has_all({Search::group_scope, Search::leave_group});
    const bool keeps_scope = request.has(Search::group_scope) && !leaves_scope;

    if (is_menu != wants_menu && !mixing) return Enterable::skip;
    if (!is_menu) return wants_menu && keeps_scope ? Verdict(Enterable::skip) : std::nullopt;
    if (mixing && wants_menu && leaves_scope) return Enterable::skip;
    if (mixing && !wants_menu && keeps_scope) return std::nullopt;
    return enterable_if(!empty && (obj_field_display_attr(element) & BLANK) == 0);
}

Verdict test_scope(const screen_rec& screen, const field_rec& field, SearchFlags request) {
    if (!request.has(Search::group_scope)) return std::nullopt;

    const field_rec* current = screen.current_element ? screen.current_element->field : nullptr;
    const bool in_list_box = !screen.current_group && current && current->widget_kind == WidgetKind::list_box;
    const bool inside = in_list_box ? &field == current : field.group == screen.current_group;
    if (!request.has(Search::leave_group)) return inside ? std::nullopt : Verdict(Enterable::skip);

    if (inside && (in_list_box || screen.current_group)) return Enterable::skip;
    return field.group ? Verdict(Enterable::yes) : std::nullopt;
}

bool refuses_empty_entry(const field_rec& field, SearchFlags request) {
    const bool has_entries = field.group || (field.widget_kind == WidgetKind::list_box && field.list_box_type);
    return has_entries && (!request.has(Search::empty_entries) || app_flag(AppFlag::kov5_prot_empty_lb));
}

bool protection_refuses(const element_rec& element, int occurrence, SearchFlags request) {
    if (!inp_is_protected(element, Protection::tab, occurrence)) return false;
    return !request.has(Search::relaxed) || inp_is_protected(element, Protection::entry, occurrence);
}

// `occurrence` is 0 when the element shows it.
Enterable test_occurrence(const screen_rec& screen, const element_rec& element, int occurrence, SearchFlags request) {
    const field_rec& field = *element.field;
    if (field.widget_kind == WidgetKind::dynamic_label) return test_dynamic_label(element, occurrence, request);

    const bool empty = inp_occurrence_is_empty(element, occurrence);
    if (empty && field.widget_kind == WidgetKind::list_box && app_flag(AppFlag::kov5_prot_empty_lb)) {
        return Enterable::refused;
    }
    if (const Verdict verdict = test_menu_or_data(element, empty, request)) return *verdict;
    if (const Verdict verdict = test_scope(screen, field, request)) return *verdict;
    if (empty && refuses_empty_entry(field, request)) return Enterable::refused;
    if (protection_refuses(element, occurrence, request)) return Enterable::refused;
    if (field.grid && grid_is_label_member(field)) return Enterable::skip;
    if (!element.bits.has(ElementBit::word_wrap)) return Enterable::yes;
    return enterable_if(scrl_wrap_in_range(element, occurrence, request.has(Search::wrapped_at_start)));
}

}  // namespace

Enterable inp_field_can_enter(int index, int occurrence, SearchFlags request) {
    if (!current_screen || index < 0 || index >= current_screen->field_count()) return Enterable::refused;
    const screen_rec& screen = *current_screen;
    const element_rec& element = *screen.element(index + 1);
    field_rec& field = *element.field;

    if (occurrence < 0 || occurrence > fld_max_occurrences(field)) return Enterable::refused;
    if (is_out_of_sight(screen, field, request)) return Enterable::skip;
    if (occurrence == 0) return test_occurrence(screen, element, 0, request);
    if (const element_rec* shown = scrl_element_showing(field, occurrence)) {
        return test_occurrence(screen, *shown, 0, request);
    }
    if (!request.has(Search::by_occurrence)) return Enterable::refused;
    return test_occurrence(screen, element, occurrence, request);
}

bool inp_can_enter(const element_rec& element, int occurrence, SearchFlags request) {
    return inp_field_can_enter(element.field_number - 1, occurrence, request) == Enterable::yes;
}

bool inp_is_protected(const element_rec& element, Flags<Protection> any, int occurrence) {
    if (occurrence == 0) return inp_object_protection(element, any.bits()) != 0;
    return inp_field_protection(element.field->owner, element.field_number, occurrence, any.bits()) != 0;
}

bool inp_occurrence_is_empty(const element_rec& element, int occurrence) {
    const field_rec& field = *element.field;
    if (field.widget_kind != WidgetKind::plain && field.widget_kind != WidgetKind::list_box) return false;
    if (option(KOV5_COMPATIBLE) != 1 && !app_flag(AppFlag::kov5_prot_empty_lb)) return false;
    if (field.owner->has(ScreenFlag::no_empty_test)) return false;

    const auto reference = ref_from_field(field, occurrence != 0 ? occurrence : fld_occurrence_of_element(element));
    return !reference || ref_get_text(*reference).empty() || val_is_null_ref(*reference);
}

}  // namespace kov
