// A click on the text of a field.
#include <algorithm>
#include <optional>

#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/keys.h>
#include <kov/options.h>

#include "fields/reference.h"
#include "fields/selection_groups.h"
#include "menus/menu/character_menus.h"
#include "menus/tabs/card_functions.h"
#include "menus/tabs/tab.h"
#include "menus/wrap/wrap.h"
#include "objects/application.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/messages.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/field_search.h"
#include "screen/cursor/leave_field.h"
#include "screen/input/input_state.h"
#include "screen/keys/key_reader.h"
#include "screen/mouse/clicks.h"
#include "screen/mouse/mouse_state.h"
#include "screen/mouse/selection.h"
#include "screen/objects/scale.h"

namespace kov {
namespace {

std::optional<CursorWatch> continuation;

// The click is handled again once the input loop has entered the field.
int repeat_after_entry() {
    continuation.emplace();
    sm_ungetkey(MOUS_CONTINUE);
    return 0;
}

bool is_entered(const element_rec& element) { return current_screen->entered.field_number == element.field_number; }

// A window system takes a release for a click only where the button went down.
bool was_pressed_here(element_rec& element) {
    return !display_hook || send_notice(PX_EV_MOUSE_SAME_TARGET, element.field_number, &element.field->first()) != 0;
}

// A click below the end of a word-wrapped text goes to its last line.
element_rec* line_with_text(element_rec& clicked) {
    if (!clicked.bits.has(ElementBit::word_wrap)) return &clicked;
    for (int row = clicked.index(); row >= 0; --row) {
        element_rec& element = clicked.field->elements[static_cast<size_t>(row)];
        if (scrl_wrap_in_range(element, 0)) return &element;
    }
    return nullptr;
}

int key_for_release(const element_rec& element) {
    const field_rec& field = *element.field;
    switch (field.widget_kind) {
        case WidgetKind::push_button:
        case WidgetKind::toggle_button:
        case WidgetKind::radio_button:
        case WidgetKind::check_box:
        case WidgetKind::activex: return ACTIVATE;
        case WidgetKind::chart: return NL;
        case WidgetKind::list_box:
            if (fld_is_radio_member(element) || fld_is_check_member(element)) return 0;
            [[fallthrough]];
        case WidgetKind::plain: {
            const std::optional<item_rec> mnemonic = scr_item_scan(field.items, ItemCode::mnemonic);
            const bool is_active_item = mnemonic && mnemonic->byte(0) != inactive_mnemonic;
            return !menu_char_is_open() || is_active_item ? int{ACTIVATE} : 0;
        }
        default: return 0;
    }
}

void point_at_screen_on_view(screen_rec& screen) {
    const auto [line, column] = mouse_state.point_on(screen);
    if (mouse_state.fresh_press()) {
        scr_move_cursor_to(line, column);
    } else {
        screen.cursor_line = static_cast<uint8_t>(std::clamp(line, 0, screen.lines - 1));
        screen.cursor_column = static_cast<uint8_t>(std::clamp(column, 0, screen.columns - 1));
    }
}

// Leaves the entered field. Answers the clicked element again, or null when the cursor cannot go there.
element_rec* leave_for(element_rec& element) {
    if (!mouse_state.fresh_press() && !was_pressed_here(element)) return nullptr;

    const CursorWatch watch;
    const int field_number = element.field_number;
    if (inp_leave_field(K_OTHER, option(IN_VALID) != OK_NOVALID, &element) != 0 || !watch.screen()) return nullptr;
    element_rec* target = current_screen->element(field_number);
    const bool enterable =
        target && (inp_can_enter(*target, 0, Search::menu) || inp_can_enter(*target, 0, Search::any_card_tab));
    return enterable ? target : nullptr;
}

bool cursor_stays_on_tab(const tab_card_rec& card) {
    const element_rec* current = scr_current_element();
    if (!current) return false;
    const tab_card_rec* current_tab = tab_get_card_record(*current->field);
    return (current_tab && current_tab->control == card.control) || tab_card_contains(card, *current->field);
}

void click_tab(element_rec& tab) {
    const tab_card_rec* card = tab_get_card_record(*tab.field);
    const bool stays = !card || cursor_stays_on_tab(*card);
    inp_goto_element(tab);
    tab_raise_card(*tab.field);

    const CursorWatch watch;
    if (tab_visibility_pass(K_OTHER) != 0 || !watch.element()) return;
    tab_card_rec* raised = tab_get_card_record(*watch.element()->field);
    if (!raised || tab_enter_card_chain(*raised, K_OTHER) != 0 || !watch.element() || stays) return;

    const SearchFlags on_card{Search::within_card, Search::no_next_items};
    if (const auto first = inp_next_field(inp_position_of(watch.element()), on_card, Direction::forward)) {
        sm_o_gofield(first->field_number(), first->occurrence);
    }
}

void put_cursor_under_pointer(const element_rec& element) {
    const bool starts_afresh = element.bits.has(ElementBit::clear_on_input) && &element != scr_current_element() &&
                               !app_flag(AppFlag::kov70_click_select_on_entry) &&
                               ref_get_text(ref_from_element(element)).empty();
    if (starts_afresh) {
        inp_goto_element(element);
    } else {
        sm_off_gofield(element.field_number, mouse_position_in(element));
    }
    inp_end_field_entry_state();
}

int click_yes_no(const element_rec& element) {
    if (!is_entered(element)) return repeat_after_entry();
    if (!mouse_state.fresh_press() || element.data.empty()) return 0;

    const CachedLetters& letters = msg_cached_letters();
    const bool right = element.bits.has(ElementBit::right_justified);
    const char shown = right ? element.data.back() : element.data.front();
    const int typed = static_cast<unsigned char>(letters.is_yes(shown) ? letters.no : letters.yes);
    inp_goto_element(element);
    if (!inp_insert_mode()) return typed;
    // In insert mode the caret of a right-justified field follows the letter, which backspace takes.
    sm_ungetkey(typed);
    return right ? BKSP : DELE;
}

// The two cells next to the ends stand for the bounds, and those between share out the other values.
int64_t scale_value_at(field_rec& scale, int cell, int length) {
    constexpr int end_cells = 2;
    const int64_t minimum = scr_scale_minimum(scale);
    const int64_t maximum = scr_scale_maximum(scale);
    if (cell < end_cells) return minimum;
    if (cell >= length - end_cells) return maximum;
    const int64_t track = length - 2 * end_cells;
    return std::min(minimum + 1 + ((cell - end_cells) * (maximum - minimum - 1) + track - 1) / track, maximum - 1);
}

int click_scale(element_rec& element) {
    if (!is_entered(element)) return repeat_after_entry();
    if (display_hook) return 0;

    field_rec& scale = *element.field;
    const bool vertical = scale.widget_kind == WidgetKind::vertical_scale;
    const int length = vertical ? scr_widget_scale_flag(scale) : scale.length;
    const auto [line, column] = mouse_state.point_on(*scale.owner);
    // Cells count in the direction in which the value grows.
    const int cell = vertical ? length - 1 - (line - element.line) : column - element.column;
    const int thumb = vertical ? length - 1 - scr_scale_thumb_position(element) : scr_scale_thumb_position(element);
    if (cell == thumb) return 0;

    const bool at_end = cell == 0 || cell == length - 1;
    if (at_end && mouse_state.left.pressed) return cell == 0 ? (vertical ? DARR : LARR) : (vertical ? UARR : RARR);
    if (at_end || mouse_state.fresh_press()) return cell < thumb ? (vertical ? SPGU : LSHF) : (vertical ? SPGD : RSHF);
    if (!inp_is_protected(element, Protection::entry))
        scr_scale_set_value(element, scale_value_at(scale, cell, length));
    return 0;
}

int act_on_field(element_rec& element) {
    const field_rec& field = *element.field;
    if (element.bits.char_edit() == CharEdit::yes_no && !field.group) return click_yes_no(element);
    if (field.widget_kind == WidgetKind::horizontal_scale || field.widget_kind == WidgetKind::vertical_scale) {
        return click_scale(element);
    }
    if (mouse_selects_in(element) && mouse_state.left.pressed) {
        mouse_start_selection(element);
    } else if (mouse_selection_field() == &field) {
        mouse_drag_selection(element);
    }
    return 0;
}

}  // namespace

int mouse_click_element(element_rec& clicked) {
    element_rec* element = line_with_text(clicked);
    if (!element) return 0;
    if (mouse_state.left.released && is_entered(*element))
        return was_pressed_here(*element) ? key_for_release(*element) : 0;
    if (!mouse_state.held()) return 0;
    if (current_screen->has(ScreenFlag::display_only)) {
        point_at_screen_on_view(*current_screen);
        return 0;
    }

    if (!is_entered(*element)) {
        element = leave_for(*element);
        if (!element) return 0;
        if (element->field->widget_kind == WidgetKind::tab_card) {
            click_tab(*element);
            return 0;
        }
    }
    put_cursor_under_pointer(*element);
    if (!current_screen->has(ScreenFlag::menu_mode)) return act_on_field(*element);
    inp_submenu_latch = false;
    return 0;
}

bool mouse_click_continues() { return continuation && continuation->element(); }

}  // namespace kov
