#include "px/input/key_actions.h"

#include <kov/events.h>
#include <kov/fields.h>
#include <kov/keys.h>

#include "fields/field_info.h"
#include "menus/arrays/scroll_keys.h"
#include "menus/arrays/scroll_rec.h"
#include "menus/arrays/scrolling.h"
#include "menus/grids/grid_mouse.h"
#include "px/fields/caret.h"
#include "px/fields/field.h"
#include "px/fields/field_data.h"
#include "px/fields/option_menus.h"
#include "px/forms/form.h"
#include "px/forms/show_area.h"
#include "px/input/queue.h"
#include "px/input/typed_run.h"
#include "px/opcodes.h"
#include "runtime/scope_guard.h"
#include "screen/dialogue/control_strings.h"
#include "screen/keys/key_codes.h"
#include "screen/mouse/selection.h"
#include "screen/windows/screen_entry.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

constexpr int bell_character = 7;
constexpr int application_focus_event = 0x1000;

screen_rec* current_screen_of(const FieldPacket& packet) {
    return current_screen && current_screen->handle == packet.screen ? current_screen : nullptr;
}

// Makes the screen current if it is a sibling of the one that is. Answers it, or null when it is not current then.
screen_rec* select_sibling(const FieldPacket& packet) {
    const screen_rec* screen = find_screen(packet.screen);
    if (screen && current_screen && screen != current_screen && px_screens_in_one_group(*screen, *current_screen)) {
        const ScopedValue selecting(px_selecting_window, true);
        win_select_screen(*screen);
    }
    return current_screen_of(packet);
}

int go_to_form(const FieldPacket& packet) {
    if (current_screen_of(packet)) return 0;
    const screen_rec* screen = find_screen(packet.screen);
    // A close box's request goes to its screen, then closes the screen with CLWIN. Where the screen has gone before
    // the request is read, as when the window system hands over the same close box again while the program reads no
    // input (in a move of a window by the keyboard), the CLWIN would close another screen.
    if (!screen) {
        if (!px_inq_empty() && px_inq_peek().key == CLWIN) px_inq_get();
        return 0;
    }
    if (current_screen && px_dialog_open_below(*screen)) {
        const ScopedValue selecting(px_selecting_window, true);
        win_select_screen(*screen);
    }
    select_sibling(packet);
    screen = find_screen(packet.screen);
    return screen && px_screen_is_hidden(*screen) ? px_failed : 0;
}

void return_windows_to_top(const field_rec& field) {
    if (px_array_rec* array = px_array_of(field)) {
        px_occ_scroll_to(array->first(), fld_occurrence_of_element(field.first()) - 1);
    }
}

void scroll_array(screen_rec& screen, field_rec& field, const FieldPacket& packet) {
    const int old_top = fld_occurrence_of_element(field.first());
    const element_rec* cursor = &screen == current_screen ? screen.current_element : nullptr;
    const int cursor_occurrence = cursor ? fld_occurrence_of_element(*cursor) : 0;
    // A packet either scrolls or shifts.
    const int top = packet.position == no_shift_offset ? packet.occurrence : old_top;
    scrl_set_top_occurrence_in(screen, field.number(), top, packet.position);
    if (cursor && scrl_occurrence_to_row(cursor_occurrence, *cursor) == 0) scrl_settle_cursor(top > old_top);
}

int scroll_field(const FieldPacket& first) {
    // Of consecutive scrolls of one field, or shifts, only the last matters.
    FieldPacket packet = first;
    while (!px_inq_empty() && px_inq_peek().key == PX_KEY_SCROLL_FIELD) {
        const FieldPacket* next = std::get_if<FieldPacket>(&px_inq_peek().arguments);
        if (!next || next->screen != packet.screen || next->field_number != packet.field_number) break;
        if ((next->position == no_shift_offset) != (packet.position == no_shift_offset)) break;
        packet = std::get<FieldPacket>(px_inq_get().arguments);
    }

    screen_rec* screen = find_screen(packet.screen);
    field_rec* field = screen ? screen->field(packet.field_number) : nullptr;
    if (!field) return 0;
    if (current_screen && px_screens_in_one_group(*screen, *current_screen)) scroll_array(*screen, *field, packet);
    if (!find_screen(packet.screen) || screen->field(packet.field_number) != field) return 0;
    if (packet.position == no_shift_offset) return_windows_to_top(*field);
    return 0;
}

int go_to_field(const FieldPacket& packet) {
    px_goto_field(packet.screen, packet.field_number, packet.occurrence, packet.position);
    px_show_area_arm();
    return 0;
}

int put_field(const FieldPacket& packet) {
    if (current_screen_of(packet)) sm_o_putfield(packet.field_number, packet.occurrence, packet.text.c_str());
    px_show_area_arm();
    return 0;
}

int press_button(const FieldPacket& packet) {
    px_show_area_arm();
    return px_goto_field(packet.screen, packet.field_number, packet.occurrence, 0) ? NL : 0;
}

int close_option_list(const FieldPacket& packet) {
    const screen_rec* screen = find_screen(packet.screen);
    element_rec* element = screen ? screen->element(packet.field_number) : nullptr;
    return element ? px_optmenu_closed(*element) : 0;
}

px_field_rec* list_window(const FieldPacket& packet) {
    const screen_rec* screen = current_screen_of(packet);
    const field_rec* field = screen ? screen->field(packet.field_number) : nullptr;
    return field ? px_field_rec_of_field(&field->first()) : nullptr;
}

int take_list_selection(const FieldPacket& packet) {
    ListSelection selection{.field = list_window(packet)};
    if (!selection.field) return 0;
    px_send(PX_OP_LIST_GET_SELECTION, 0, selection);
    mouse_select_occurrences(selection.field->field(), selection.occurrences);

    // Whatever the screen manager refused must not stay selected in the window, nor the other way round.
    selection.field = list_window(packet);
    if (!selection.field) return 0;
    for (const int occurrence : selection.occurrences) px_field_force_select(*selection.field, occurrence);
    const element_rec& element = selection.field->element();
    for (int occurrence = 1; occurrence <= px_field_occ_in_use(*element.field); ++occurrence) {
        if (px_field_is_selected(element, occurrence)) px_field_force_select(*selection.field, occurrence);
    }
    return px_send(PX_OP_LIST_GET_SELECTION, 1, selection);
}

int sort_by_column(const FieldPacket& packet) {
    const screen_rec* screen = select_sibling(packet);
    const field_rec* column = object_cast<field_rec>(obj_from_id(packet.field_number));
    if (screen && column && column->owner == screen) grid_column_click(column->number());
    return 0;
}

int act_on_field_packet(int key, const FieldPacket& packet) {
    switch (key) {
        case PX_KEY_SCROLL_FIELD: return scroll_field(packet);
        case PX_KEY_GOTO_FIELD: return go_to_field(packet);
        case PX_KEY_GOTO_FORM: return go_to_form(packet);
        case PX_KEY_PUT_FIELD: return put_field(packet);
        case PX_KEY_BUTTON_PRESS: return press_button(packet);
        case PX_KEY_CLOSE_OPTMNU: return close_option_list(packet);
        case PX_KEY_LIST_SELECT: return take_list_selection(packet);
        case PX_KEY_GRID_COL_CLICK: return sort_by_column(packet);
        default: return 0;
    }
}

int bind_control_string(const std::string& text) {
    if (text.empty()) return 0;
    app_bind_menu_command(text);
    px_show_area_arm();
    return JCTL;
}

// Of the sizes that a drag or a frame's resizing gives one after the other, the function hears the change as a whole.
int tell_window_size(const WindowSizePacket& first) {
    WindowSizePacket packet = first;
    while (!px_inq_empty() && px_inq_peek().key == PX_KEY_WINDOW_SIZE) {
        const WindowSizePacket* next = std::get_if<WindowSizePacket>(&px_inq_peek().arguments);
        if (!next || next->screen != packet.screen) break;
        packet.to = std::get<WindowSizePacket>(px_inq_get().arguments).to;
    }
    if (screen_rec* screen = find_screen(packet.screen)) scr_window_resized(*screen, packet.from, packet.to);
    return 0;
}

int act_on_packet(int key) {
    // A copy, because whatever runs now may read keys itself.
    const px_packet_rec packet = px_current_packet();
    if (packet.key != key) return 0;
    if (const auto* field = std::get_if<FieldPacket>(&packet.arguments)) return act_on_field_packet(key, *field);
    if (const auto* text = std::get_if<std::string>(&packet.arguments)) return bind_control_string(*text);
    if (const auto* size = std::get_if<WindowSizePacket>(&packet.arguments)) return tell_window_size(*size);
    if (const bool* active = std::get_if<bool>(&packet.arguments); active && current_screen) {
        scr_run_screen_function(application_focus_event | K_EXPOSE | (*active ? K_ENTRY : K_EXIT));
    }
    return 0;
}

bool moves_cursor_or_edits(int key) {
    const SplitKey split = key_split_modifiers(key);
    if (!split.modifiers.without(KeyModifier::shift).empty()) return false;
    const int base = split.base;
    if (key_is_character(base)) return base != 0 && base != bell_character;
    return (base >= BKSP && base <= HOME) || base == DELE || base == FERA || base == CLR ||
           (base >= LARR && base <= RWRD) || (base >= EMOH && base <= ZOOM) || base == WTAB || base == WNL ||
           base == BOLN || base == EOLN;
}

}  // namespace

int px_act_on_key(int key) {
    if (key_is_packet(key) && key != PX_KEY_NEXT_OCC) {
        key = act_on_packet(key);
    } else if (px_in_typed_run()) {
        key = px_typed_run_check(key);
    }
    if (key > 0 && moves_cursor_or_edits(key)) {
        px_show_area_arm();
        // A character that the field takes in place of the selection ends it as it replaces it; one that the field
        // refuses leaves the selection as it leaves the text.
        if (!key_is_character(key)) px_caret_drop_selection();
        px_caret_request_update();
    }
    return key;
}

}  // namespace kov
