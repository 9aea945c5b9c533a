#include "fields/entry_exit.h"

#include <exception>
#include <optional>
#include <utility>

#include <kov/events.h>

#include "fields/field_info.h"
#include "fields/object_functions.h"
#include "fields/validation.h"
#include "kpl/trace/trace_hook.h"
#include "menus/grids/grid.h"
#include "objects/java_hook.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/display/marks.h"
#include "screen/input/input_state.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

constexpr int screen_changed = -1;

// Runs a step of application code, and tells whether the screen it began on is still the current one.
template <typename Step>
int staying_on_screen(Step step) {
    const ScreenHandle handle = current_screen->handle;
    step();
    return current_screen && current_screen->handle == handle ? 0 : screen_changed;
}

// Runs the steps that lead to a field's entry or exit function, once the screen counts the field as entered or left.
// Memory that runs out before the function has run puts that back, so that the entry or exit is still due rather than
// counted as done.
template <typename Steps>
int with_field_change_undone_on_failure(const EnteredState& before, Steps steps) {
    screen_rec& screen = *current_screen;
    const ScreenHandle handle = screen.handle;
    const int changed_to = screen.entered.field_number;
    try {
        return steps();
    } catch (const std::exception&) {
        if (&screen == current_screen && find_screen(handle) && screen.entered.field_number == changed_to) {
            screen.entered.field_number = before.field_number;
            screen.entered.occurrence = before.occurrence;
        }
        throw;
    }
}

element_rec* cursor_element() { return current_screen ? current_screen->current_element : nullptr; }

// Buttons and selections are validated when they are used, not when the cursor passes over them.
bool is_validated_on_leaving(const field_rec& field) {
    const WidgetKind kind = field.widget_kind;
    const bool is_button = kind >= WidgetKind::push_button && kind <= WidgetKind::check_box;
    return !field.owner->has(ScreenFlag::menu_mode) && !field.group && !is_button && kind != WidgetKind::list_box;
}

std::optional<reference_rec> entered_occurrence() {
    const EnteredState& entered = current_screen->entered;
    const auto reference = ref_resolve(entered.field_number, entered.occurrence);
    // Deleting or hiding rows can take the occurrence away from under the cursor.
    return reference ? reference : ref_resolve(entered.field_number);
}

// Tells the display that the default mark passes between the default button and the given one.
void announce_default_mark(element_rec& button) {
    send_notice(PX_EV_FIELD_STATE, 0, button);
    scr_mark_field_changed(button);
    const screen_rec& screen = *button.field->owner;
    element_rec* usual = screen.element(screen.default_button.field_number);
    if (usual && usual->field != button.field) {
        send_notice(PX_EV_FIELD_STATE, 0, *usual);
        scr_mark_field_changed(*usual);
    }
}

void release_button_focus(screen_rec& screen) {
    if (!screen.focused_button) return;
    if (element_rec* button = fld_shown_element(*screen.focused_button, screen.focused_button_occurrence)) {
        announce_default_mark(*button);
    }
    screen.focused_button = nullptr;
    screen.focused_button_occurrence = 0;
}

JavaEvent java_event_of(GridTrace event) {
    switch (event) {
        case GridTrace::entry: return JavaEvent::grid_entry;
        case GridTrace::exit: return JavaEvent::grid_exit;
        case GridTrace::row_entry: return JavaEvent::grid_row_entry;
        case GridTrace::row_exit: return JavaEvent::grid_row_exit;
        default: return JavaEvent::grid_validate;
    }
}

int run_grid_event(const box_rec& grid, GridTrace event, ItemCode function, int row, int flags) {
    trace(event, grid, row);
    box_rec& box = const_cast<box_rec&>(grid);
    const ObjectWatch watch(box);
    const int result = staying_on_screen([&] { val_run_grid_function(grid, function, row, flags); });
    if (result == 0 && watch.is_at_hand()) java_offer(java_event_of(event), box, &box, cursor_element(), row, flags);
    return result;
}

}  // namespace

int val_field_entry() {
    element_rec* element = cursor_element();
    if (!element) return 0;
    const reference_rec reference = ref_from_element(*element);
    const EnteredState before = current_screen->entered;
    current_screen->entered.field_number = element->field_number;
    current_screen->entered.occurrence = reference.occurrence;

    const int flags = K_ENTRY | inp_move_reason;
    const int result = with_field_change_undone_on_failure(before, [&] {
        inp_begin_field_entry_state();
        fld_push_button_focus(*element);
        scr_mark_field_changed(*element);

        trace(FieldTrace::entry, *element, reference.occurrence);
        call_database_hook(DatabaseEvent::field_event, val_occurrence_flags(reference, flags), element->field_number,
                           reference.occurrence);
        return staying_on_screen([&] { val_run_field_function(reference, ItemCode::entry_function, flags); });
    });
    inp_move_reason = K_OTHER;
    if (result == 0) {
        if (element_rec* entered = cursor_element(); entered && entered == element) {
            java_offer(JavaEvent::field_entry, *entered->field, entered, flags);
        }
    }
    return result;
}

int val_current_field(int reason, bool validate) {
    inp_move_reason = reason & K_KEYS;
    if (!current_screen || current_screen->entered.field_number == 0) return 0;

    auto reference = entered_occurrence();
    if (reference && validate && is_validated_on_leaving(*reference->field)) {
        if (val_validate_ref(*reference, reason) != 0) return validation_failed;
        reference = entered_occurrence();
    }

    // Forgotten first, so that a window which the exit function opens does not leave the field once more.
    const EnteredState before = current_screen->entered;
    current_screen->entered.field_number = 0;
    current_screen->entered.occurrence = 0;
    release_button_focus(*current_screen);
    if (!reference) return 0;

    std::optional<ObjectWatch> watch;
    const int result = with_field_change_undone_on_failure(before, [&] {
        if ((reason & K_EXPOSE) == 0) scr_mark_field_changed(*reference->element());
        trace(FieldTrace::exit, *reference->element(), reference->occurrence);
        watch.emplace(*reference->field);
        return staying_on_screen([&] { val_run_field_function(*reference, ItemCode::exit_function, K_EXIT | reason); });
    });
    if (result == 0 && watch->is_at_hand()) {
        java_offer(JavaEvent::field_exit, *reference->field, reference->element(), K_EXIT | reason);
    }
    return result;
}

int val_group_entry(int reason) {
    group_rec* group = current_screen ? current_screen->current_group : nullptr;
    if (!group) return 0;
    current_screen->entered.group = group;
    trace(GroupTrace::entry, *group);
    const ObjectWatch watch(*group);
    const int result =
        staying_on_screen([&] { val_run_group_function(*group, ItemCode::entry_function, K_ENTRY | reason); });
    if (result == 0 && watch.is_at_hand()) java_offer(JavaEvent::group_entry, *group, group, K_ENTRY | reason);
    return result;
}

int val_group_exit(int reason) {
    const group_rec* group = current_screen ? std::exchange(current_screen->entered.group, nullptr) : nullptr;
    if (!group) return 0;
    trace(GroupTrace::exit, *group);
    const ObjectWatch watch(*const_cast<group_rec*>(group));
    const int result =
        staying_on_screen([&] { val_run_group_function(*group, ItemCode::exit_function, K_EXIT | reason); });
    if (result == 0 && watch.is_at_hand()) {
        java_offer(JavaEvent::group_exit, *group, const_cast<group_rec*>(group), K_EXIT | reason);
    }
    return result;
}

int val_grid_entry(int reason) {
    const element_rec* element = cursor_element();
    if (!element || !element->field->grid) return 0;
    current_screen->entered.grid = element->field->grid;
    return run_grid_event(*element->field->grid, GridTrace::entry, ItemCode::entry_function,
                          fld_occurrence_of_element(*element), K_ENTRY | reason);
}

int val_grid_row_entry(int reason) {
    const element_rec* element = cursor_element();
    if (!element || !element->field->grid) return 0;
    const int row = current_screen->entered.grid_row = fld_occurrence_of_element(*element);
    return run_grid_event(*element->field->grid, GridTrace::row_entry, ItemCode::row_entry_function, row,
                          K_ENTRY | reason);
}

int val_grid_row_exit(int reason, bool validate) {
    if (!current_screen || current_screen->entered.grid_row == 0) return 0;
    EnteredState& entered = current_screen->entered;
    if (validate && entered.grid && val_grid_row(*entered.grid, entered.grid_row, reason) != 0)
        return validation_failed;

    const int row = std::exchange(entered.grid_row, 0);
    if (!entered.grid || row == 0) return 0;
    return run_grid_event(*entered.grid, GridTrace::row_exit, ItemCode::row_exit_function, row, K_EXIT | reason);
}

int val_grid_exit(int reason, bool validate) {
    if (const int result = val_grid_row_exit(reason, validate)) return result;
    const box_rec* grid = current_screen ? std::exchange(current_screen->entered.grid, nullptr) : nullptr;
    if (!grid) return 0;
    const grid_rec* record = grid_get_record(*grid);
    return run_grid_event(*grid, GridTrace::exit, ItemCode::exit_function, record ? record->current_row : 0,
                          K_EXIT | reason);
}

void fld_push_button_focus(element_rec& element) {
    screen_rec& screen = *element.field->owner;
    release_button_focus(screen);
    if (element.field->widget_kind != WidgetKind::push_button || screen.default_button.field_number == 0) return;
    announce_default_mark(element);
    screen.focused_button = element.field;
    screen.focused_button_occurrence = fld_occurrence_of_element(element);
}

}  // namespace kov
