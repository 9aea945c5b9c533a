#include "fields/validation.h"

#include <algorithm>
#include <string>
#include <vector>

#include <kov/cursor.h>
#include <kov/fields.h>

#include "fields/bit_operations.h"
#include "fields/field_edits.h"
#include "fields/field_info.h"
#include "fields/object_functions.h"
#include "fields/selection_groups.h"
#include "fields/text_edits.h"
#include "kpl/calc/calc.h"
#include "kpl/functions/dispatcher.h"
#include "kpl/object_modules.h"
#include "kpl/trace/trace_hook.h"
#include "menus/arrays/items.h"
#include "menus/arrays/occurrences.h"
#include "menus/grids/grid.h"
#include "menus/tabs/tab.h"
#include "objects/containers.h"
#include "objects/java_hook.h"
#include "objects/screen.h"
#include "runtime/messages.h"
#include "screen/input/input_state.h"
#include "screen/messages/message_display.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

// What a validation function answers to refuse a value when it has put the cursor where it wants it.
constexpr int refused_keeping_cursor = 1;

// A refused value waits in its field as the field was when the cursor came in: the cursor stands at its start and,
// in a field that selects what it holds on entry, the value shows selected, so that what is typed next replaces it.
// Within a word-wrapped field the cursor stays where it is.
void go_to(const reference_rec& reference) {
    const element_rec* cursor = current_screen->current_element;
    const element_rec* shown = fld_shown_element(*reference.field, reference.occurrence);
    const bool is_there = cursor && cursor == shown;
    if (is_there && shown->bits.has(ElementBit::word_wrap)) return;
    sm_o_gofield(reference.field->number(), reference.occurrence);
    if (is_there) inp_begin_field_entry_state();
}

// The steps of validating one occurrence, whose screen is current. Each answers whether to go on.
class FieldValidation {
public:
    FieldValidation(const reference_rec& reference, int reason)
        : reference_(reference), field_(*reference.field), watch_(field_), reason_(reason) {}

    bool run() {
        trace(FieldTrace::validation, *reference_.element(), reference_.occurrence);
        const bool is_validated = ref_fetch(reference_).bits.has(ElementBit::validated);
        if (!is_validated && !(apply_edits() && check_digit())) return false;
        if (!accepts(val_run_field_function(reference_, ItemCode::validation_function, reason_))) return false;
        if (!accepts(java_offer(JavaEvent::field_validate, field_, &reference_, reason_))) return false;
        if (!run_module() || !ask_database() || !calculate()) return false;
        return fld_bitop_ref(reference_, BIT_SET, N_VALIDED) == 0;
    }

private:
    int field_number() const { return reference_.element()->field_number; }
    int flags() const { return val_occurrence_flags(reference_, reason_); }

    bool refuse(const std::string& message) {
        if (watch_.is_at_hand()) go_to(reference_);
        msg_show_error(message);
        return false;
    }

    bool accepts(int answer) {
        if (!watch_.is_at_hand()) return false;
        if (answer != 0 && answer != refused_keeping_cursor) go_to(reference_);
        return answer == 0;
    }

    bool apply_edits() {
        const std::string refusal = val_apply_edits(reference_);
        return refusal.empty() || refuse(refusal);
    }

    bool check_digit() {
        const auto item = scr_item_scan(field_.items, ItemCode::check_digit);
        const OccurrenceData data = item ? ref_fetch(reference_) : OccurrenceData{};
        if (!item || val_text_is_null(val_null_text(field_), data.text, data.bits)) return true;

        const std::string text = ref_get_text(reference_);
        const int modulus = item->byte(0);
        const int minimum = item->byte(1);
        const auto answer =
            run_single_hook(HookCall::check_digit(field_number(), text, reference_.occurrence, modulus, minimum));
        if (answer) return accepts(*answer);
        const int message = val_check_digit(text, modulus, minimum);
        return message == 0 || refuse(sm_msg_get(message));
    }

    bool run_module() {
        return !field_.items.has(ItemCode::kpl_source) ||
               accepts(kpl_run_item_module(field_, field_number(), ref_get_text(reference_), reference_.occurrence,
                                           flags()));
    }

    bool ask_database() {
        return !database_hook || accepts(call_database_hook(DatabaseEvent::validate_field, flags(), field_number(),
                                                            reference_.occurrence, reference_.element()));
    }

    bool calculate() {
        const std::vector<std::string_view> items = field_.items.texts(ItemCode::calculation);
        for (const std::string& statements : std::vector<std::string>(items.begin(), items.end())) {
            const int occurrence = ref_max_occurrences(reference_) > 1 ? reference_.occurrence : 0;
            const CalcError error = calc_eval_into_field(statements, {field_number(), occurrence});
            if (error) return refuse(format_text("%s (%s)", sm_msg_get(error.message), statements));
            if (!watch_.is_at_hand()) return false;
        }
        return true;
    }

    reference_rec reference_;
    field_rec& field_;
    ObjectWatch watch_;
    int reason_;
};

int status_of(bool valid) { return valid ? 0 : validation_failed; }

int validate_group(group_rec& group, int reason) {
    trace(GroupTrace::validation, group);
    const ObjectWatch watch(group);
    const int answer = val_run_group_function(group, ItemCode::validation_function, reason);
    if (!watch.is_at_hand()) return validation_failed;
    if (answer == 0) {
        java_offer(JavaEvent::group_validate, group, &group, reason);
        if (!watch.is_at_hand()) return validation_failed;
    }

    if (answer != 0 && answer != refused_keeping_cursor && current_screen->current_group != &group) {
        const std::vector<field_rec*> members = fld_group_walk(group);
        if (!members.empty()) sm_gofield(members.front()->number());
    }
    return status_of(answer == 0);
}

bool skips_validation(const box_rec* grid) {
    const grid_rec* record = grid ? grid_get_record(*grid) : nullptr;
    return record && record->no_validation;
}

// The validation function of a button or a menu item is its action, which validating a screen must not set off.
bool takes_part(const element_rec& element) {
    const field_rec& field = *element.field;
    if (field.is_hidden() || skips_validation(field.grid) || element.bits.has(ElementBit::menu)) return false;
    if (field.group) return element.bits.has(ElementBit::selected);
    switch (field.widget_kind) {
        case WidgetKind::dynamic_label:
        case WidgetKind::push_button:
        case WidgetKind::toggle_button:
        case WidgetKind::radio_button:
        case WidgetKind::check_box:
        case WidgetKind::list_box:
        case WidgetKind::chart:
        case WidgetKind::tab_card:
        case WidgetKind::activex:
        case WidgetKind::link: return false;
        default: return element.is_first() || !element.bits.has(ElementBit::word_wrap);
    }
}

// Whether the scrolled-off rows of the field's ring are to be validated.
bool has_hidden_rows(const field_rec& field) {
    if (!field.scroll || field.scroll->is_wrapped()) return false;
    const std::vector<scroll_rec*> ring = scrl_ring(*field.scroll);
    return std::any_of(ring.begin(), ring.end(),
                       [](const scroll_rec* member) { return takes_part(member->field->first()); });
}

// An element, with the scrolled-off rows that come just before or after it.
bool validate_element(int field_number, int reason) {
    field_rec& field = *current_screen->field(field_number);
    const ObjectWatch watch(field);
    const int index = current_screen->element(field_number)->index();
    const auto passes = [&](int status) { return status == 0 && watch.is_at_hand() && index < field.element_count(); };

    if (index == 0 && has_hidden_rows(field) && field.scroll->first_shown > 1 &&
        !passes(val_ring_occurrences(*field.scroll, 1, field.scroll->first_shown - 1))) {
        return false;
    }
    const element_rec& element = field.elements[static_cast<std::size_t>(index)];
    if (takes_part(element) && !passes(val_validate_ref(ref_from_element(element), reason))) return false;

    if (index + 1 < field.element_count() || !has_hidden_rows(field)) return true;
    const int last_shown = field.scroll->last_shown();
    const int last_used = scrl_sync_group_max_items(*field.scroll);
    return last_used <= last_shown || passes(val_ring_occurrences(*field.scroll, last_shown + 1, last_used));
}

bool validate_rows(box_rec& grid, int reason) {
    field_rec* first = grid_get_member(grid, 1);
    const int rows = first && first->scroll ? scrl_sync_group_max_items(*first->scroll) : 0;
    for (int row = 1; row <= rows; ++row) {
        if (val_grid_row(grid, row, reason) != 0) return false;
    }
    return true;
}

bool holds(const object_rec& container, const object_rec& object) {
    if (&container == &object || &container == object.owner) return true;
    if (const tab_card_rec* card = tab_get_card_record(container)) return tab_card_contains(*card, object);
    if (const field_rec* field = object_cast<field_rec>(&object); field && field->group == &container) return true;

    const box_rec* box = obj_container_of(object);
    while (box && box != &container) box = obj_container_of(*box);
    return box != nullptr;
}

// Application code may change the screen at every step, so each goes by number and looks afresh.
bool validate_contents(object_rec& container, int reason) {
    const ObjectWatch watch(container);
    const screen_rec& screen = *container.owner;
    for (int number = 1; number <= screen.field_count(); ++number) {
        if (holds(container, *screen.field(number)) && !(validate_element(number, reason) && watch.is_at_hand()))
            return false;
    }
    for (int number = 1; group_rec* group = screen.group(number); ++number) {
        const std::vector<field_rec*> members = fld_group_walk(*group);
        if (members.empty() || !holds(container, *members.front())) continue;
        if (validate_group(*group, reason) != 0 || !watch.is_at_hand()) return false;
    }
    for (std::size_t i = 0; i < screen.boxes.size(); ++i) {
        box_rec& box = *screen.boxes[i];
        if (!box.has(BoxFlag::grid) || box.is_hidden() || !holds(container, box)) continue;
        if (!validate_rows(box, reason) || !watch.is_at_hand()) return false;
    }
    return true;
}

// A validation function may close or open screens, after which the screen that was current must not be restored.
template <typename Validate>
int on_screen(screen_rec& screen, Validate validate) {
    if (&screen == current_screen) return status_of(validate());
    const CurrentScreenScope scope(screen);
    return status_of(validate());
}

}  // namespace

int val_validate_field(int field_number, int occurrence, int reason) {
    const auto reference = ref_resolve(field_number, occurrence);
    return reference ? val_validate_ref(*reference, reason) : validation_no_target;
}

int val_validate_ref(const reference_rec& reference, int reason) {
    if (!reference.is_field()) return validation_no_target;
    if (ref_fetch(reference).bits.protection().has(Protection::validation)) return 0;
    return on_screen(*reference.screen(), [&] { return FieldValidation(reference, reason).run(); });
}

int val_current_occurrence(int reason) {
    const element_rec* element = current_screen ? current_screen->current_element : nullptr;
    if (!element) return 0;
    const int group_number = element->field->group ? element->field->group->number : 0;
    if (val_validate_ref(ref_from_element(*element), reason) != 0) return validation_failed;
    return val_group_validate(group_number, reason);
}

int val_group_validate(int group_number, int reason) {
    group_rec* group = current_screen ? current_screen->group(group_number) : nullptr;
    return group ? validate_group(*group, reason) : 0;
}

int val_grid_member(int field_number, int reason) {
    const element_rec* element = current_screen ? current_screen->element(field_number) : nullptr;
    if (!element || !element->field->grid) return 0;
    return val_grid_row(*element->field->grid, fld_occurrence_of_element(*element), reason);
}

int val_grid_row(box_rec& grid, int row, int reason) {
    if (skips_validation(&grid)) return 0;
    trace(GridTrace::validation, grid, row);
    const ObjectWatch watch(grid);
    int answer = val_run_grid_function(grid, ItemCode::validation_function, row, reason);
    if (answer == 0 && watch.is_at_hand()) answer = kpl_run_item_module(grid, val_grid_field_number(grid), row, reason);
    if (answer == 0 && watch.is_at_hand()) {
        answer = java_offer(JavaEvent::grid_validate, grid, &grid, current_screen->element(val_grid_field_number(grid)),
                            row, reason);
    }
    if (!watch.is_at_hand()) return validation_failed;

    if (answer != 0 && answer != refused_keeping_cursor) {
        if (const auto cell = ref_resolve(val_grid_field_number(grid), row)) go_to(*cell);
    }
    return status_of(answer == 0);
}

int val_object(object_rec& object, int reason) {
    if (!object.owner) return validation_no_target;
    return on_screen(*object.owner, [&] { return validate_contents(object, reason); });
}

int val_screen(int reason) { return current_screen ? val_object(*current_screen, reason) : 0; }

}  // namespace kov
