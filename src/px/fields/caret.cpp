#include "px/fields/caret.h"

#include "fields/field_info.h"
#include "fields/selection_groups.h"
#include "menus/wrap/wrap.h"
#include "px/fields/editing.h"
#include "px/fields/field.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "px/input/mouse.h"
#include "screen/input/input_state.h"
#include "screen/keys/key_reader.h"

namespace kov {
namespace {

enum BusyMode : int { busy_query = -1, busy_off = 0, busy_on = 1, busy_until_input = 2 };

struct CaretPlace {
    ScreenHandle screen = no_screen_handle;
    int field_number = 0;
    int occurrence = 0;
    int column = 0;
    bool operator==(const CaretPlace&) const = default;
};

// A switch of the window system's, and what the screen manager last asked of it.
struct CaretSwitch {
    bool on = false;
    std::optional<bool> requested;

    void send(Opcode<> opcode) {
        if (requested && *requested != on && px_send(opcode, *requested) == px_ok) on = *requested;
    }
};

struct CaretState {
    CaretPlace place;
    ScreenHandle active_screen = no_screen_handle;
    CaretSwitch shown;
    CaretSwitch insert_mode;
    bool full_update = false;
    bool form_changed = false;
    int message_lines = 0;
    bool selection_shown = false;
    bool drop_selection = false;
    int busy = busy_off;
};

CaretState caret;

CaretPlace place_of(const screen_rec& screen) {
    const element_rec* element = screen.current_element;
    if (!element) return {screen.handle};
    return {screen.handle, element->field_number, fld_occurrence_of_element(*element), px_elem_text_column(*element)};
}

Flags<CaretFlag> caret_flags() {
    Flags<CaretFlag> flags;
    flags.set(CaretFlag::mouse_held, px_mouse_button_held());
    flags.set(CaretFlag::show_requested, caret.shown.requested.has_value());
    flags.set(CaretFlag::shown, caret.shown.on);
    flags.set(CaretFlag::mode_requested, caret.insert_mode.requested.has_value());
    flags.set(CaretFlag::insert_mode, caret.insert_mode.on);
    return flags;
}

void px_caret_move(element_rec& element) {
    px_field_rec* own = px_field_rec_of_field(&element);
    if (!own) return;
    px_field_rec& first = own->array->first();
    CaretRequest request{caret_flags(), own, 0, px_elem_text_column(element)};
    if (first.is_multi_occ()) {
        request.flags.set(CaretFlag::all_occurrences);
        request.field = &first;
        request.occurrence = fld_occurrence_of_element(element);
        if (px_field_is_wordwrap(element)) request.wrap_offset = scrl_wrap_cursor_offset(element);
    }
    if (px_field_is_right_aligned(element) && inp_insert_mode()) ++request.column;
    px_send(PX_OP_CARET_MOVE, request.field->kind_code(), request);
}

// A single-choice list in a window further down may have been scrolled with its cursor since it was last entered.
void settle_covered_lists() {
    for (screen_rec* screen = current_screen->below; screen; screen = screen->below) {
        element_rec* element = screen->current_element;
        if (!element || element->field->widget_kind != WidgetKind::list_box || !fld_is_radio_member(*element) ||
            element->field_number == screen->entered.field_number || screen->entered.field_number == 0) {
            continue;
        }
        const CurrentScreenScope scope(*screen);
        if (fld_group_is_selected(element->field_number, 0)) continue;
        fld_group_toggle(element->field_number, 0);
        px_caret_move(*element);
    }
}

void place_caret(screen_rec& screen) {
    element_rec* element = screen.current_element;
    if (!element || px_screen_is_hidden(screen)) return;
    // A grid opens the cell's editor when the caret comes, so the fresh field is selected after the move.
    const bool fresh = inp_field_entry_check(*element);
    px_caret_move(*element);
    if (fresh) {
        SelectionRequest selection;
        px_edit_select_all(*element, selection);
    }
}

bool caret_is_placed(const screen_rec& screen) { return !caret.full_update && caret.place == place_of(screen); }

// A selection that the user is making must not be disturbed by the field's own changes.
void update_unless_selecting(element_rec& element) {
    if (!caret.selection_shown || !px_edit_has_selection(element)) caret.full_update = true;
}

}  // namespace

void px_caret_reset() {
    caret.place = {};
    caret.active_screen = no_screen_handle;
    caret.full_update = true;
}

void px_focus_reset(px_form_rec* form) {
    caret.form_changed = true;
    if (form && form->is_live() && form->screen->handle != caret.active_screen) caret.active_screen = no_screen_handle;
}

void px_caret_select_ahead(element_rec& element) {
    screen_rec* screen = current_screen;
    const px_form_rec* form = px_form_of_object(screen);
    if (!form || !form->is_live() || screen->current_element != &element || px_screen_is_hidden(*screen)) return;
    if (caret_is_placed(*screen) || !inp_field_entry_check(element) || px_edit_has_selection(element)) return;
    SelectionRequest selection;
    px_edit_select_all(element, selection);
}

bool px_caret_selection_found() {
    caret.selection_shown = !caret.drop_selection;
    return caret.selection_shown;
}

void px_caret_selection_made() {
    caret.selection_shown = true;
    caret.drop_selection = false;
}

void px_caret_drop_selection() { caret.drop_selection = true; }

void px_caret_show(bool shown) {
    caret.shown.requested = shown;
    caret.full_update |= shown != caret.shown.on;
}

void px_caret_set_mode(bool insert) {
    caret.insert_mode.requested = insert;
    caret.full_update |= insert != caret.insert_mode.on;
}

void px_caret_request_update() { caret.full_update = true; }

void px_caret_note_moved(const CaretCell* cell) {
    if (!cell) caret.full_update = true;
}

void px_caret_note_text(const element_rec& element) {
    if (element.field->owner->current_element == &element) caret.full_update = true;
}

void px_caret_note_scrolled(const px_field_rec& field) {
    const screen_rec& screen = *field.field().owner;
    element_rec* cursor = screen.current_element;
    if (caret.full_update || &screen != current_screen || !cursor || cursor->field != &field.field()) return;
    if (!field.array->is_grid_column()) update_unless_selecting(*cursor);
}

void px_caret_note_form() { caret.form_changed = true; }

void px_message_line_enter() { ++caret.message_lines; }

void px_message_line_leave() {
    if (caret.message_lines > 0) --caret.message_lines;
}

void px_caret_activate_window() {
    const screen_rec* screen = current_screen;
    while (screen && screen->has(ScreenFlag::report_default)) screen = screen->below;
    px_form_rec* form = px_form_of_object(screen);
    // Its window is still being made further up.
    if (form && !form->is_live()) return;

    const bool form_changed = std::exchange(caret.form_changed, false);
    const bool message_line = caret.message_lines > 0;
    const bool other_screen = screen && screen->handle != caret.active_screen;
    // Without a form of its own, the window is activated again only after a form change under a message line.
    const bool activate =
        other_screen ? form || (message_line && form_changed) : form_changed && (!screen || message_line);
    if (!activate) {
        if (other_screen) caret.active_screen = no_screen_handle;
        return;
    }
    if (other_screen && form) caret.active_screen = screen->handle;
    caret.full_update = true;
    px_send(PX_OP_FORM_ACTIVATE, 0, other_screen ? form : nullptr);
}

void px_caret_update() {
    static bool updating = false;
    if (std::exchange(updating, true)) return;
    if (caret.full_update && current_screen) settle_covered_lists();
    caret.shown.send(PX_OP_CARET_SHOW);
    caret.insert_mode.send(PX_OP_CARET_HIDE);

    const px_form_rec* form = px_form_of_object(current_screen);
    if (form && form->is_live()) {
        const CaretPlace place = place_of(*current_screen);
        const bool full_update = std::exchange(caret.full_update, false);
        if (std::exchange(caret.place, place) != place || full_update) place_caret(*current_screen);
        caret.shown.requested = caret.insert_mode.requested = std::nullopt;
        if (std::exchange(caret.drop_selection, false)) caret.selection_shown = false;
        px_send(PX_OP_GRID_START_EDIT, 0, current_screen);
    }
    updating = false;
}

int px_busy_cursor(int mode) {
    const int previous = caret.busy == busy_off ? busy_off : busy_on;
    if (mode == busy_query) return previous;
    px_send(PX_OP_BUSY_CURSOR, mode == busy_until_input ? busy_on : mode);
    caret.busy = mode;
    return previous;
}

void px_busy_cursor_end() {
    if (caret.busy == busy_until_input) px_busy_cursor(busy_off);
}

}  // namespace kov
