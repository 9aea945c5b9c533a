#include "screen/mouse/selection.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <kov/events.h>

#include "fields/bit_operations.h"
#include "fields/field_info.h"
#include "fields/selection_groups.h"
#include "fields/validation.h"
#include "objects/screen.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/field_search.h"
#include "screen/display/marks.h"
#include "screen/mouse/mouse_state.h"

namespace kov {
namespace {

constexpr int selection_reason = K_OTHER | K_EXTEND_LAST;

enum class GestureMode { only_range, add_range, remove_range, single_choice };

// A selection that is shown but not yet made.
struct Gesture {
    bool covers(int occurrence) const {
        return occurrence >= std::min(anchor, current) && occurrence <= std::max(anchor, current);
    }

    bool would_select(int occurrence, bool selected) const {
        switch (mode) {
            case GestureMode::only_range: return covers(occurrence);
            case GestureMode::add_range: return selected || covers(occurrence);
            case GestureMode::remove_range: return selected && !covers(occurrence);
            case GestureMode::single_choice: break;
        }
        return occurrence == current;
    }

    ScreenHandle screen;
    int field_number;
    int anchor;
    int current;
    GestureMode mode = GestureMode::only_range;
};

std::optional<Gesture> gesture;

void redisplay(field_rec& field) {
    for (element_rec& element : field.elements) scr_mark_field_changed(element);
}

void begin_gesture(element_rec& element) {
    mouse_cancel_selection();
    const int occurrence = fld_occurrence_of_element(element);
    gesture = {element.field->owner->handle, element.field->number(), occurrence, occurrence};
}

// After a toggle, a range takes the state of its anchor and leaves the rest of the list alone.
void extend_from_stored_anchor(const field_rec& field) {
    gesture->anchor = std::clamp(field.selection_anchor, 1, inp_occurrence_extent(field));
    if (!field.changes.has(FieldChange::anchor_set)) return;
    gesture->mode =
        scr_is_occurrence_selected(field, gesture->anchor) ? GestureMode::add_range : GestureMode::remove_range;
}

// Gives every entry the state that `wanted` gives for it, then validates those that changed.
template <typename Wanted>
void change_entries(field_rec& field, Wanted wanted) {
    std::vector<int> changed;
    const int extent = inp_occurrence_extent(field);
    for (int occurrence = 1; occurrence <= extent; ++occurrence) {
        const bool selected = scr_is_occurrence_selected(field, occurrence);
        if (wanted(occurrence, selected) != selected && fld_group_select(field, occurrence, !selected) == 0) {
            changed.push_back(occurrence);
        }
    }

    const CursorWatch watch;
    const int field_number = field.number();
    for (const int occurrence : changed) {
        if (!watch.screen() || val_validate_field(field_number, occurrence, selection_reason) != 0) return;
    }
}

}  // namespace

field_rec* mouse_selection_field() {
    const screen_rec* screen = gesture ? find_screen(gesture->screen) : nullptr;
    return screen ? screen->field(gesture->field_number) : nullptr;
}

void mouse_cancel_selection() {
    if (field_rec* field = mouse_selection_field()) redisplay(*field);
    gesture.reset();
}

void mouse_finish_selection() {
    field_rec* field = mouse_selection_field();
    const std::optional<Gesture> finished = gesture;
    mouse_cancel_selection();
    if (!field) return;

    if (finished->mode == GestureMode::single_choice) {
        fld_group_select(*field, finished->current, true);
        return;
    }
    field->selection_anchor = finished->anchor;
    field->changes.set(FieldChange::anchor_set, finished->mode != GestureMode::only_range);
    change_entries(*field, [&](int occurrence, bool selected) { return finished->would_select(occurrence, selected); });
}

void mouse_select(element_rec& element, Flags<SelectStep> steps) {
    field_rec& field = *element.field;
    if (steps.has(SelectStep::anchor) || mouse_selection_field() != &field) begin_gesture(element);
    gesture->current = fld_occurrence_of_element(element);

    if (steps.has(SelectStep::only)) gesture->mode = GestureMode::only_range;
    if (steps.has(SelectStep::toggle)) {
        gesture->mode = element.bits.has(ElementBit::selected) ? GestureMode::remove_range : GestureMode::add_range;
    }
    if (steps.has(SelectStep::extend)) extend_from_stored_anchor(field);
    if (steps.has(SelectStep::redisplay)) redisplay(field);
    if (steps.has(SelectStep::finish)) mouse_finish_selection();
}

void mouse_start_selection(element_rec& element) {
    if (fld_is_radio_member(element)) {
        mouse_select(element, {SelectStep::anchor, SelectStep::redisplay});
        gesture->mode = GestureMode::single_choice;
        return;
    }
    const SelectStep how = mouse_state.shift     ? SelectStep::extend
                           : mouse_state.control ? SelectStep::toggle
                                                 : SelectStep::only;
    mouse_select(element, {SelectStep::anchor, how, SelectStep::redisplay});
}

void mouse_drag_selection(element_rec& element) {
    if (gesture && gesture->current != fld_occurrence_of_element(element)) mouse_select(element, SelectStep::redisplay);
}

void mouse_select_occurrences(field_rec& field, std::span<const int> occurrences) {
    mouse_cancel_selection();
    const CurrentScreenScope scope(*field.owner);
    const CursorWatch watch;
    const bool holds_cursor = watch.element() && watch.element()->field == &field;
    const bool single = fld_is_radio_member(field.first());

    if (!single) {
        std::vector<int> sorted(occurrences.begin(), occurrences.end());
        std::sort(sorted.begin(), sorted.end());
        change_entries(
            field, [&](int occurrence, bool) { return std::binary_search(sorted.begin(), sorted.end(), occurrence); });
    } else if (!occurrences.empty()) {
        fld_group_select(field, occurrences.front(), true);
    }
    if (holds_cursor && watch.element()) val_current_occurrence(single ? K_OTHER : selection_reason);
}

bool mouse_selection_shown(const element_rec& element) {
    const bool selected = element.bits.has(ElementBit::selected);
    if (!gesture || mouse_selection_field() != element.field) return selected;
    return gesture->would_select(fld_occurrence_of_element(element), selected);
}

}  // namespace kov
