// The keys that mean the same whichever field holds the cursor.
#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/fields.h>
#include <kov/keys.h>
#include <kov/mouse.h>
#include <kov/options.h>
#include <kov/screens.h>

#include "fields/entry_exit.h"
#include "fields/field_info.h"
#include "menus/arrays/scroll_keys.h"
#include "menus/tabs/tab.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/cursor_keys.h"
#include "screen/cursor/shifting.h"
#include "screen/help/help.h"
#include "screen/help/zoom.h"
#include "screen/input/input_loop.h"
#include "screen/input/input_state.h"
#include "screen/keys/key_codes.h"
#include "screen/mouse/system_menu.h"
#include "screen/objects/groups.h"

namespace kov {
namespace {

constexpr KeyResult handled_if(bool done) { return done ? KeyResult::handled : KeyResult::refused; }

bool validates_on_moves() { return option(IN_VALID) != OK_NOVALID; }

KeyResult leave_and_move(int key, int reason, bool validate, void (*move)()) {
    const KeyResult left = inp_leave_before_move(key, reason, validate);
    if (left != KeyResult::unhandled) return left;
    move();
    return KeyResult::handled;
}

KeyResult go_to_first_or_last(int key) {
    const auto home = [] { sm_home(); };
    const KeyResult result = leave_and_move(key, K_OTHER, validates_on_moves(), key == HOME ? +home : sm_last);
    inp_move_reason = K_NORMAL;
    return result;
}

KeyResult search_items(int key) {
    const MenuMatch match = inp_cua_motion(key);
    if (match != MenuMatch::single) return handled_if(match == MenuMatch::moved);

    const CursorWatch watch;
    if (inp_sync_field_entry(current_screen->handle, false) == SyncResult::screen_gone) return KeyResult::refused;
    // Entering the item may have opened its submenu instead.
    if (watch.element()) sm_ungetkey(ACTIVATE);
    return KeyResult::handled;
}

KeyResult accelerator_key(int& key, SplitKey label) {
    label.modifiers.clear({KeyModifier::alt, KeyModifier::shift});
    const int bare = key_join_modifiers(label);
    if (bare == ' ') return KeyResult::handled;

    const KeyResult left = inp_leave_before_move(bare, K_OTHER, validates_on_moves());
    if (left != KeyResult::unhandled) return left;
    label.modifiers.set(KeyModifier::alt);
    key = key_join_modifiers(label);
    return search_items(key);
}

KeyResult toggle_mode() {
    if (option(AUTO_TOGGLE) != 0) return KeyResult::handled;
    sm_mnutogl(IN_TOGL);
    if (inp_place_cursor_for_mode(true)) return KeyResult::handled;
    sm_mnutogl(IN_TOGL);
    return KeyResult::refused;
}

// A screen that is only on view takes no input, so the caller gets control back.
KeyResult after_window_change(int& key) {
    if (!current_screen || !current_screen->has(ScreenFlag::display_only)) return KeyResult::handled;
    key = 0;
    return KeyResult::returned;
}

KeyResult shift(int key) {
    if (!inp_shift_current_field(key)) return KeyResult::refused;
    inp_end_field_entry_state();
    return KeyResult::handled;
}

KeyResult zoom() {
    const element_rec* element = scr_current_element();
    return handled_if(element && zoom_field(element->field_number, fld_occurrence_of_element(*element)) >=
                                     ZoomResult::nothing_to_zoom);
}

// The keys that only need doing. False for any other.
bool perform(int key) {
    switch (key) {
        case LARR:
        case RARR:
            inp_arrow_horizontal(key, inp_key_search_flags(key));
            inp_end_field_entry_state();
            return true;
        case DARR:
        case UARR: inp_arrow_vertical(key, inp_key_search_flags(key)); return true;
        case BOFD:
        case EOFD: inp_field_data_begin_end(key); return true;
        case HELP:
        case FHLP:
        case CSHLP:
        case ITSEL:
        case HARD_HELP:
        case HARD_ITSEL: help_key(key); return true;
        case CLR:
            sm_cl_unprot();
            scr_zoom_refresh();
            return true;
        case SYSMN: inp_system_menu(); return true;
        // The key reader has already acted on the first five.
        case INS:
        case LP:
        case REFR:
        case MNBR:
        case ADDM:
        case ACTIVATE: return true;
        default: return false;
    }
}

// Where the cursor goes once a card has been raised from the keyboard; 0 when it stays.
int field_on_raised_card(const field_rec& tab, TabPlace from, int key) {
    if (from != TabPlace::on_card) return from == TabPlace::on_tab ? tab.number() : 0;
    const SearchFlags request = inp_key_search_flags(key) | SearchFlags{Search::within_card, Search::no_next_items};
    const std::optional<FieldPosition> found =
        inp_next_field(inp_position_of(&tab.first()), request, Direction::forward);
    return found ? found->field_number() : tab.number();
}

}  // namespace

KeyResult inp_leave_before_move(int key, int reason, bool validate) {
    if (!scr_current_element()) return KeyResult::unhandled;
    validate = validate && !current_screen->has(ScreenFlag::menu_mode);
    const bool leaves_group =
        current_screen->current_group && inp_key_search_flags(key).has_all({Search::group_scope, Search::leave_group});

    const ZoomedFieldScope zoomed;
    const bool left =
        val_current_field(reason, validate) == 0 &&
        (!leaves_group || (val_grid_row_exit(reason, validate) == 0 && scr_group_exit(reason, validate) == 0));
    return left ? KeyResult::unhandled : KeyResult::consumed;
}

KeyResult inp_tab_card_key(int& key) {
    const bool is_card_key = key == NCARD || key == PCARD;
    if (!is_card_key && key != LARR && key != RARR) return KeyResult::unhandled;

    const TabPosition position = tab_control_for_position(is_card_key, *current_screen);
    if (!position.control) return is_card_key ? KeyResult::refused : KeyResult::unhandled;
    const int index = tab_step(*position.control, key == NCARD || key == RARR ? 1 : -1, true);
    const tab_card_rec* card = position.control->card(index);
    if (!card || index == position.control->current) return KeyResult::refused;

    tab_raise_card(*card->widget);
    const int target = field_on_raised_card(*card->widget, position.place, key);
    if (target == 0) return KeyResult::handled;

    const CursorWatch watch;
    if (validates_on_moves()) {
        inp_move_reason = K_OTHER;
        if (val_current_field(K_OTHER, true) != 0) return KeyResult::handled;
    }
    if (watch.screen()) sm_gofield(target);
    return KeyResult::handled;
}

KeyResult inp_common_key_action(int& key) {
    switch (key) {
        case EXIT:
        case close_application_key: return KeyResult::returned;
        case XMIT: return sm_s_val() == 0 ? KeyResult::returned : KeyResult::consumed;
        case TAB: return leave_and_move(key, K_NORMAL, false, sm_tab);
        case NL: return leave_and_move(key, K_NORMAL, false, sm_nl);
        case BACK: return leave_and_move(key, K_BACKTAB, validates_on_moves(), sm_backtab);
        case HOME:
        case EMOH: return go_to_first_or_last(key);
        case OPTDN: return KeyResult::consumed;
        case MTGL: return toggle_mode();
        case VWPT: sm_winsize(); return after_window_change(key);
        case CYCL: sm_wrotate(1); return after_window_change(key);
        case SPGU:
        case SPGD: return static_cast<KeyResult>(scrl_scroll_key_and_settle(key));
        case LSHF:
        case RSHF: return shift(key);
        case ZOOM: return zoom();
        default: break;
    }
    if (perform(key)) return KeyResult::handled;

    const SplitKey label = key_split_modifiers(key_code_to_label(key));
    if (label.modifiers.has(KeyModifier::alt)) return accelerator_key(key, label);
    return key != 0 && key_is_character(key) ? search_items(key) : KeyResult::refused;
}

}  // namespace kov
