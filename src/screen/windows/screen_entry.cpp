#include "screen/windows/screen_entry.h"

#include <exception>
#include <string>
#include <utility>

#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/ldb.h>

#include "fields/entry_exit.h"
#include "fields/local_data_blocks.h"
#include "kpl/functions/dispatcher.h"
#include "kpl/object_modules.h"
#include "kpl/trace/trace_hook.h"
#include "menus/choices/option_menu.h"
#include "menus/menu/character_menus.h"
#include "menus/splitters/panes.h"
#include "menus/tabs/card_functions.h"
#include "menus/tabs/tab.h"
#include "objects/application.h"
#include "objects/java_hook.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/leave_field.h"
#include "screen/dialogue/control_strings.h"
#include "screen/input/input_state.h"
#include "screen/messages/status_line.h"
#include "screen/objects/boxes.h"
#include "screen/objects/buttons.h"
#include "screen/windows/extension_hooks.h"
#include "screen/windows/viewport.h"

namespace kov {
namespace {

constexpr int window_change_reason = K_EXPOSE | K_OTHER;
constexpr int covered_flags = K_EXPOSE | K_EXIT;
constexpr int uncovered_flags = K_EXPOSE | K_ENTRY;

bool screen_functions_see_exposure() { return option(EXPOSE_FUNCTIONS) == 1; }

void run_automatic_function(const screen_rec& screen, int hook_flags) {
    run_single_hook(HookKind::automatic_screen, HookCall::screen(screen.name, hook_flags));
}

bool has_automatic_function(const screen_rec& screen) {
    return !screen.has(ScreenFlag::internal) && rt_busy_flags.empty();
}

void run_named_function(const screen_rec& screen, ItemCode item, int hook_flags) {
    const std::string_view text = screen.items.text(item);
    if (!text.empty()) run_hook(text, HookCall::screen(screen.name, hook_flags));
}

// Runs the steps that lead to a screen's entry or exit function, once the screen counts as entered or left. Memory
// that runs out before the function has run puts that back, so that the entry or exit is still due rather than counted
// as done.
template <typename Steps>
void with_screen_change_undone_on_failure(screen_rec& screen, Steps steps) {
    const ScreenHandle handle = screen.handle;
    const bool changed_to = screen.has(ScreenFlag::entered);
    try {
        steps();
    } catch (const std::exception&) {
        if (find_screen(handle) == &screen && screen.has(ScreenFlag::entered) == changed_to) {
            screen.flags.set(ScreenFlag::entered, !changed_to);
        }
        throw;
    }
}

// A kept screen whose opening memory cut short keeps the module that ran, and it does not run again.
void run_screen_module(screen_rec& screen) {
    if (std::exchange(screen.module_ran_for_next_try, false) && screen.kpl_module) return;
    if (call_database_hook(DatabaseEvent::is_only_listing) == 0) kpl_run_screen_module(screen);
}

void run_entry_functions(screen_rec& screen, int hook_flags) {
    const ScreenHandle handle = screen.handle;
    trace(ScreenTrace::entry, screen.name.c_str());
    screen.flags.set(ScreenFlag::entered);
    const bool exposure = (hook_flags & K_EXPOSE) != 0;

    with_screen_change_undone_on_failure(screen, [&] {
        if (!exposure && screen.items.has(ItemCode::kpl_source)) run_screen_module(screen);
        // A database hook that heard the entry before memory cut it short hears no second one.
        if (is_current_screen(handle) && !(!exposure && screen.entry_told)) {
            scr_announce_screen_event(screen, hook_flags);
        }
        if (is_current_screen(handle) && has_automatic_function(screen)) run_automatic_function(screen, hook_flags);
        if (is_current_screen(handle)) run_named_function(screen, ItemCode::screen_entry_function, hook_flags);
    });
    if (is_current_screen(handle)) java_offer(JavaEvent::screen_entry, screen, &screen, hook_flags);
}

void run_exit_functions(screen_rec& screen, int hook_flags) {
    const ScreenHandle handle = screen.handle;
    trace(ScreenTrace::exit, screen.name.c_str());
    screen.flags.clear(ScreenFlag::entered);

    with_screen_change_undone_on_failure(
        screen, [&] { run_named_function(screen, ItemCode::screen_exit_function, hook_flags); });
    if (is_current_screen(handle) && has_automatic_function(screen)) run_automatic_function(screen, hook_flags);
    if (find_screen(handle)) java_offer(JavaEvent::screen_exit, screen, &screen, hook_flags);
}

// False when the screen is gone.
bool run_application_entry(screen_rec& screen) {
    const ScreenHandle handle = screen.handle;
    scr_status_redraw();
    if (rt_busy_flags.empty()) app_fill_screen_name_field();
    scr_run_screen_function(K_ENTRY);
    if (find_screen(handle) && rt_busy_flags.empty()) scr_refill_if_pending(screen);
    return find_screen(handle) != nullptr;
}

void place_first_cursor(screen_rec& screen) {
    scr_update_cursor_position(screen);
    if (current_screen != &screen || screen.current_element || screen.cursor_line != 0 || screen.cursor_column != 0) {
        return;
    }
    sm_home();
    win_keep_cursor_visible();
}

// From the outside in, each step only while the one before let the cursor stay. What is still entered, because memory
// ran out before a cover or close left it, is not entered twice.
void enter_current_field(screen_rec& screen, Exposure cause) {
    if (!screen.current_element || screen.has(ScreenFlag::display_only)) return;

    const EnteredState target = inp_target_position(screen.current_element);
    const EnteredState& entered = screen.entered;
    const bool whole_chain = cause != Exposure::by_selecting;
    if (whole_chain) {
        const field_rec& field = *screen.current_element->field;
        tab_card_rec* card = tab_get_card_record(field);
        if (!card) card = tab_get_card_of_widget(field);
        const bool card_entered = entered.tab_card && entered.tab_card == target.tab_card;
        if (card && !card_entered && tab_enter_card_chain(*card, window_change_reason) != 0) return;
        const bool grid_entered = entered.grid && entered.grid == target.grid;
        if (!grid_entered && val_grid_entry(window_change_reason) != 0) return;
    }
    const bool group_entered = entered.group && entered.group == screen.current_group;
    if (!group_entered && val_group_entry(window_change_reason) != 0) return;
    const bool row_entered =
        entered.grid_row != 0 && entered.grid_row == target.grid_row && entered.grid == target.grid;
    if (whole_chain && !row_entered && val_grid_row_entry(window_change_reason) != 0) return;
    if (entered.field_number != 0 && entered.field_number == target.field_number &&
        entered.occurrence == target.occurrence) {
        return;
    }
    inp_move_reason = window_change_reason;
    val_field_entry();
}

}  // namespace

void scr_announce_screen_event(screen_rec& screen, int hook_flags) {
    const std::string name = screen.name;
    if (!(hook_flags & K_EXPOSE)) {
        if (hook_flags & K_ENTRY) screen.entry_told = true;
        if (hook_flags & K_EXIT) screen.entry_told = false;
    }
    call_database_hook(DatabaseEvent::screen_event, hook_flags, 0, 0, name.c_str());
}

void scr_refill_if_pending(screen_rec& screen) {
    if (!screen.has(ScreenFlag::entry_pending)) return;

    const ScreenHandle handle = screen.handle;
    {
        const CurrentScreenScope scope(screen);
        ldb_get_all(true);
    }
    if (find_screen(handle)) screen.flags.clear(ScreenFlag::entry_pending);
}

void scr_run_screen_function(int hook_flags) {
    if (current_screen && !rt_busy_flags.empty()) {
        run_automatic_function(*current_screen, hook_flags);
        if (rt_busy_flags.has(BusyFlag::no_screen_functions)) return;
        if (current_screen && current_screen->has(ScreenFlag::display_only)) return;
    }
    if (!current_screen) return;

    screen_rec& screen = *current_screen;
    const bool entering = (hook_flags & K_ENTRY) != 0;
    if (entering == screen.has(ScreenFlag::entered)) return;

    constexpr Flags<ScreenFlag> lent_flags{ScreenFlag::entry_pending, ScreenFlag::newly_read};
    const ScopeExit restore([handle = screen.handle, before = screen.flags & lent_flags, lent_flags] {
        if (screen_rec* const open = find_screen(handle)) open->flags = open->flags.without(lent_flags) | before;
    });
    screen.flags.set(ScreenFlag::entry_pending);
    if (entering) {
        if (rt_startup_flags.has(StartupFlag::own_startup)) screen.flags.set(ScreenFlag::newly_read);
        run_entry_functions(screen, hook_flags);
    } else {
        run_exit_functions(screen, hook_flags);
    }
}

void scr_screen_entry() {
    screen_rec& screen = *current_screen;
    const ScreenHandle handle = screen.handle;

    send_notice(PX_EV_FORM_OPEN, 0, &screen);
    scr_load_buttons(screen);
    splitter_open_panes(screen, false);
    call_report_hook(ReportEvent::screen_entry, 1, &screen);
    if (!screen.has(ScreenFlag::internal) && !run_application_entry(screen)) return;

    place_first_cursor(screen);
    for (const auto& box : screen.boxes) scr_box_apply_style(*box);
    menu_opt_build_screen_lists(screen);
    if (!find_screen(handle)) return;

    call_report_hook(ReportEvent::screen_entry, 0, &screen);
    screen.flags.clear({ScreenFlag::entry_pending, ScreenFlag::newly_read});
    if (!prop_app_in_web()) splitter_open_panes(screen, true);
}

void scr_cover_current_screen() {
    if (!current_screen || current_screen->has(ScreenFlag::internal)) return;

    screen_rec& screen = *current_screen;
    const ScreenHandle handle = screen.handle;
    inp_leave_field(window_change_reason, false, nullptr);
    // A screen that waits for its refill holds older values than the blocks do.
    if (is_current_screen(handle) && !screen.has(ScreenFlag::entry_pending)) ldb_store_all();
    if (is_current_screen(handle)) scr_announce_screen_event(screen, covered_flags);
    if (is_current_screen(handle)) call_report_hook(ReportEvent::screen_exposure, 0, &screen);
    if (is_current_screen(handle) && screen_functions_see_exposure()) scr_run_screen_function(covered_flags);
}

void scr_expose_current_screen(Exposure cause) {
    if (!current_screen || current_screen->has(ScreenFlag::internal)) return;

    screen_rec& screen = *current_screen;
    const ScreenHandle handle = screen.handle;
    const bool by_closing = cause == Exposure::by_closing;

    // The screen function tells the database hook itself, unless the screen still counts as entered.
    const bool function_tells = screen_functions_see_exposure() && !screen.has(ScreenFlag::entered);
    if (by_closing || !function_tells) scr_announce_screen_event(screen, uncovered_flags);
    if (!is_current_screen(handle)) return;
    screen.flags.set(ScreenFlag::entry_pending);
    if (by_closing) screen.flags.set(ScreenFlag::just_entered);

    call_report_hook(ReportEvent::screen_exposure, 1, &screen);
    if (!is_current_screen(handle)) return;
    if (screen_functions_see_exposure()) scr_run_screen_function(uncovered_flags);
    // A refill that runs out leaves the screen due for it; its field is entered all the same, and the failure goes on
    // to the caller after that.
    std::exception_ptr refill_failure;
    if (by_closing && is_current_screen(handle)) {
        try {
            scr_refill_if_pending(screen);
        } catch (const std::exception&) {
            refill_failure = std::current_exception();
        }
    }
    if (is_current_screen(handle) && !(by_closing && menu_char_is_open())) enter_current_field(screen, cause);
    if (refill_failure) std::rethrow_exception(refill_failure);
}

}  // namespace kov
