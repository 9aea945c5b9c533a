// Keeps what a screen records as entered in step with its cursor.
#include <optional>

#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/keys.h>
#include <kov/options.h>

#include "fields/entry_exit.h"
#include "menus/tabs/card_functions.h"
#include "menus/tabs/tab.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/setup/key_tables.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/field_search.h"
#include "screen/cursor/leave_field.h"
#include "screen/cursor/shifting.h"
#include "screen/display/marks.h"
#include "screen/help/zoom.h"
#include "screen/input/input_loop.h"
#include "screen/input/input_state.h"
#include "screen/input/selection_keys.h"
#include "screen/input/text_editing.h"
#include "screen/input/text_keys.h"
#include "screen/messages/status_line.h"
#include "screen/objects/groups.h"
#include "screen/objects/protection.h"

namespace kov {

KeyHandler inp_field_key_handler = nullptr;

namespace {

constexpr std::string_view word_wrap_key_table = "wordwrap";
constexpr std::string_view option_menu_key_table = "optionmenu";

// What the last synchronisation saw. The screen is 0 until the first one of a call of sm_input.
struct Synchronised {
    ScreenHandle screen = 0;
    std::optional<bool> menu_mode;
    bool submenu_latch = false;
    int field_number = 0;  // that the key handler was chosen for
} synchronised;

bool in_menu_mode() { return current_screen->has(ScreenFlag::menu_mode); }

bool has_free_cursor() { return option(IN_VARROW) == OK_FREE || option(IN_HARROW) == OK_FREE; }

bool is_in_step() {
    const screen_rec& screen = *current_screen;
    return screen.handle == synchronised.screen && screen.current_element &&
           screen.current_element->field_number == synchronised.field_number &&
           synchronised.menu_mode == in_menu_mode() && synchronised.submenu_latch == inp_submenu_latch &&
           screen.entered == inp_target_position(screen.current_element);
}

bool origin_is_lost(ScreenHandle origin, bool strict) {
    if (origin == 0 || origin == current_screen->handle) return false;
    // A zoom window only gives way to the zoomed screen for a while.
    const screen_rec* covering = current_screen->has(ScreenFlag::zoom_open) ? find_screen(origin) : nullptr;
    if (covering && covering->has(ScreenFlag::zoom_window)) return false;

    for (const screen_rec* screen = current_screen->below; screen && !strict; screen = screen->below) {
        if (screen->handle == origin) return false;
    }
    return true;
}

// Tries the screen's mode and then the other one, which stays on when it works.
bool place_cursor_in_either_mode(bool search) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (inp_place_cursor_for_mode(search)) return true;
        sm_mnutogl(IN_TOGL);
    }
    return false;
}

// With `keep_cursor`, changing the mode is preferred to moving the cursor.
void make_mode_usable(bool keep_cursor) {
    if (keep_cursor && place_cursor_in_either_mode(false)) return;
    if (!place_cursor_in_either_mode(true)) sm_mnutogl(IN_DATA);
}

// Runs the innermost exit processing that is due. True when any ran: everything must then be looked at afresh.
bool run_exit_step(screen_rec& screen) {
    const EnteredState target = inp_target_position(screen.current_element);
    EnteredState& entered = screen.entered;

    if (entered.field_number != 0 &&
        (entered.field_number != target.field_number || entered.occurrence != target.occurrence)) {
        if (screen.current_element && inp_stays_in_wrapped_field(*screen.current_element)) {
            entered.field_number = target.field_number;
            entered.occurrence = target.occurrence;
        } else {
            val_current_field(K_OTHER, false);
        }
    } else if (entered.grid_row != 0 && (entered.grid_row != target.grid_row || entered.grid != target.grid)) {
        val_grid_row_exit(inp_move_reason, false);
    } else if (entered.group && entered.group != target.group) {
        scr_group_exit(inp_move_reason, false);
    } else if (entered.grid && entered.grid != target.grid) {
        val_grid_exit(inp_move_reason, false);
    } else if (entered.tab_card && entered.tab_card != target.tab_card) {
        inp_leave_cards(target, inp_move_reason);
    } else {
        return tab_visibility_pass(inp_move_reason) != 0;
    }
    return true;
}

enum class EntryStep { none, container, field };

// Runs the outermost entry processing that is due.
EntryStep run_entry_step(screen_rec& screen) {
    const EnteredState target = inp_target_position(screen.current_element);
    const EnteredState& entered = screen.entered;

    if (entered.tab_card != target.tab_card) {
        tab_enter_card_chain(*tab_get_card_record(*target.tab_card), inp_move_reason);
    } else if (entered.grid != target.grid) {
        val_grid_entry(inp_move_reason);
    } else if (entered.group != target.group) {
        val_group_entry(inp_move_reason);
    } else if (entered.grid_row != target.grid_row) {
        val_grid_row_entry(inp_move_reason);
    } else if (entered.field_number != target.field_number) {
        inp_begin_field_entry_state();
        val_field_entry();
        return EntryStep::field;
    } else {
        return EntryStep::none;
    }
    return EntryStep::container;
}

void let_mode_follow_field(screen_rec& screen, const element_rec& element) {
    if (has_free_cursor()) return;
    if (!element.bits.has(ElementBit::menu)) {
        if (!screen.has(ScreenFlag::submenu)) screen.flags.clear(ScreenFlag::menu_mode);
    } else if (element.bits.protection().has(Protection::entry)) {
        screen.flags.set(ScreenFlag::menu_mode);
    }
}

enum class CursorPlace { start, kept, shown_start };

// How the keyboard works on a kind of field.
struct FieldManner {
    KeyHandler handler;
    bool cursor_hidden;
    CursorPlace cursor;
};

FieldManner manner_of(const screen_rec& screen, const element_rec& element) {
    const field_rec& field = *element.field;
    switch (field.widget_kind) {
        case WidgetKind::plain:
            if (screen.has(ScreenFlag::menu_mode)) return {inp_menu_field_key, true, CursorPlace::start};
            if (const group_rec* group = screen.current_group) {
                const bool has_marker =
                    group->flags.has(GroupFlag::has_choice_item) && group->items.has(ItemCode::group_choice);
                return {inp_list_field_key, !has_marker, CursorPlace::start};
            }
            break;
        case WidgetKind::push_button: return {inp_menu_field_key, true, CursorPlace::start};
        case WidgetKind::toggle_button: return {inp_list_field_key, true, CursorPlace::start};
        case WidgetKind::radio_button:
        case WidgetKind::check_box: return {inp_list_field_key, false, CursorPlace::start};
        case WidgetKind::option_menu: return {inp_option_field_key, false, CursorPlace::start};
        case WidgetKind::combo_box: return {inp_option_field_key, false, CursorPlace::kept};
        case WidgetKind::list_box:
            return {field.group || field.list_box_type ? inp_list_field_key : inp_menu_field_key, true,
                    display_hook ? CursorPlace::kept : CursorPlace::shown_start};
        case WidgetKind::horizontal_scale:
        case WidgetKind::vertical_scale: return {inp_scale_field_key, false, CursorPlace::start};
        case WidgetKind::chart:
        case WidgetKind::tab_card:
        case WidgetKind::activex: return {nullptr, true, CursorPlace::start};
        default: break;
    }
    const bool wrapped = element.bits.has(ElementBit::word_wrap);
    return {wrapped ? inp_wordwrap_field_key : inp_text_field_key, false, CursorPlace::kept};
}

// An arrow up or down keeps the cursor's column, which in a field typed over on entry need not be where typing starts:
// the field would not show its data selected, and a key typed would go in beside it.
bool entered_by_vertical_arrow(const element_rec& element, bool entered) {
    return entered && element.bits.has(ElementBit::clear_on_input) && (inp_last_key == UARR || inp_last_key == DARR);
}

void place_cursor(const element_rec& element, CursorPlace place, bool entered) {
    if (place != CursorPlace::kept) {
        sm_off_gofield(element.field_number, place == CursorPlace::start ? 0 : inp_shift_offset(*element.field));
        return;
    }
    if (!inp_field_entry_state || element.bits.has(ElementBit::word_wrap)) return;
    if (option(IN_RESET) == OK_RESET || entered_by_vertical_arrow(element, entered)) {
        inp_goto_element(element);
        return;
    }
    if (option(IN_RESET) == OK_TO_END) inp_cursor_to_data_end();
    send_notice(PX_EV_CARET_MOVE);
}

// Entered tells that a field was entered in this synchronisation.
void settle_on_field(screen_rec& screen, element_rec& element, bool entered) {
    let_mode_follow_field(screen, element);
    synchronised.menu_mode = in_menu_mode();
    synchronised.field_number = element.field_number;

    const FieldManner manner = manner_of(screen, element);
    inp_field_key_handler = manner.handler;
    key_table_enable(word_wrap_key_table, manner.handler == inp_wordwrap_field_key);
    key_table_enable(option_menu_key_table, manner.handler == inp_option_field_key);
    screen.flags.set(ScreenFlag::cursor_hidden, manner.cursor_hidden);
    place_cursor(element, manner.cursor, entered);

    inp_occurrence_flags = inp_object_protection(element, Flags(Protection::all).bits());
    scr_mark_field_changed(element);
    if (inp_field_entry_state) scr_status_redraw();
}

void settle_without_field(screen_rec& screen) {
    inp_field_key_handler = nullptr;
    screen.flags.set(ScreenFlag::cursor_hidden, !has_free_cursor());
    scr_status_redraw();
}

// One synchronisation. Each pass starts from scratch, because every hook may move the cursor or close the screen.
class Synchronisation {
public:
    Synchronisation(ScreenHandle origin, bool strict)
        : origin_(origin), strict_(strict), first_of_call_(synchronised.screen == 0) {}

    SyncResult run() {
        while (true) {
            if (const std::optional<SyncResult> result = catch_up()) return *result;
            if (!current_screen || !in_menu_mode() || inp_submenu_latch || !inp_open_submenu()) break;
        }
        if (field_entered_) offer_automatic_help();
        synchronised.submenu_latch = inp_submenu_latch;
        return current_screen ? SyncResult::synchronised : SyncResult::screen_gone;
    }

private:
    // Nothing once the cursor has settled on a field.
    std::optional<SyncResult> catch_up() {
        ZoomedFieldScope zoomed;
        do {
            zoomed.renew();
            if (!adopt_current_screen()) return SyncResult::screen_gone;
        } while (run_step());

        if (!current_screen->current_element) {
            settle_without_field(*current_screen);
            return SyncResult::unchanged;
        }
        settle_on_field(*current_screen, *current_screen->current_element, field_entered_);
        return std::nullopt;
    }

    bool adopt_current_screen() {
        if (!current_screen) return false;
        if (current_screen->handle != synchronised.screen) synchronised = {current_screen->handle, std::nullopt};
        return !origin_is_lost(origin_, strict_);
    }

    // False when there was nothing left to do.
    bool run_step() {
        if (synchronised.menu_mode != in_menu_mode()) {
            make_mode_usable(first_of_call_);
            synchronised.menu_mode = in_menu_mode();
        }
        if (run_exit_step(*current_screen)) return true;
        if (!current_screen->current_element) return false;

        const EntryStep step = run_entry_step(*current_screen);
        field_entered_ = field_entered_ || step == EntryStep::field;
        return step != EntryStep::none;
    }

    static void offer_automatic_help() {
        const element_rec* element = scr_current_element();
        if (!element || element->bits.has(ElementBit::validated)) return;
        if (element->field->items.has(ItemCode::automatic_selection)) {
            sm_ungetkey(HARD_ITSEL);
        } else if (element->field->items.has(ItemCode::automatic_help)) {
            sm_ungetkey(HARD_HELP);
        }
    }

    const ScreenHandle origin_;
    const bool strict_;
    const bool first_of_call_;
    bool field_entered_ = false;
};

}  // namespace

SyncResult inp_sync_field_entry(int32_t origin, bool strict) {
    if (!current_screen) return SyncResult::screen_gone;
    if (is_in_step() && !origin_is_lost(origin, strict)) return SyncResult::unchanged;
    return Synchronisation(origin, strict).run();
}

void inp_forget_synchronisation() { synchronised = {}; }

void inp_disable_field_key_tables() {
    key_table_enable(word_wrap_key_table, false);
    key_table_enable(option_menu_key_table, false);
}

bool inp_place_cursor_for_mode(bool search) {
    screen_rec& screen = *current_screen;
    if (screen.field_count() == 0) {
        screen.flags.clear(ScreenFlag::menu_mode);
        return true;
    }
    const SearchFlags request = inp_mode_search_flags() | Search::by_occurrence;
    const SearchFlags staying = in_menu_mode() ? request : request | Search::relaxed;
    if (screen.current_element && inp_can_enter(*screen.current_element, 0, staying)) return true;
    if (!search) return false;

    const bool is_submenu = screen.has(ScreenFlag::submenu);
    if (const auto found = inp_next_field(inp_position_of(screen.elements.back()), request, Direction::forward)) {
        sm_o_gofield(found->field_number(), found->occurrence);
        return true;
    }
    return is_submenu && sm_gofield(1) == 0;
}

}  // namespace kov
