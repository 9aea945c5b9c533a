#include "screen/windows/window_close.h"

#include <exception>

#include <kov/events.h>
#include <kov/ldb.h>
#include <kov/menus.h>
#include <kov/screens.h>

#include "kpl/object_modules.h"
#include "kpl/trace/trace_hook.h"
#include "menus/arrays/items.h"
#include "menus/menu/manager.h"
#include "menus/splitters/panes.h"
#include "menus/tabs/card_functions.h"
#include "objects/chart_hook.h"
#include "objects/ids.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "objects/walks.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "screen/cursor/leave_field.h"
#include "screen/display/display.h"
#include "screen/display/emphasis.h"
#include "screen/display/marks.h"
#include "screen/help/zoom.h"
#include "screen/input/input_state.h"
#include "screen/keys/timers.h"
#include "screen/messages/status_line.h"
#include "screen/windows/extension_hooks.h"
#include "screen/windows/resident_screens.h"
#include "screen/windows/screen_entry.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

constexpr int closing_flags = K_EXIT;
constexpr int closing_all_flags = K_EXIT | K_OTHER;

// Exit functions may open windows as fast as they are closed. After this many attempts for each screen that was open,
// the rest are freed without asking them.
constexpr int close_attempts_per_screen = 8;

enum class Keeping { if_resident, never };

void remove_field_menus(screen_rec& screen) {
    for (const auto& field : screen.fields) {
        if (menu_install_of(*field)) {
            const ScopedValue on_field(screen.current_element, &field->first());
            sm_menu_remove(MNS_FIELD);
        }
        if (menu_has_menu_attr(*field)) menu_free_screen_menus(*field);
    }
}

// The screen and all its objects, whose links are let go last first. Taken before anything of the screen goes, so
// that memory running out here leaves it whole.
std::vector<object_rec*> objects_of(screen_rec& screen) {
    std::vector<object_rec*> objects;
    obj_walk_screen(screen, [&](object_rec& object) {
        objects.push_back(&object);
        return 0;
    });
    return objects;
}

// Runs, while the screen is current and whole, all that other areas must do before its records go.
void release_contents(screen_rec& screen, const std::vector<object_rec*>& objects) {
    screen.current_element = nullptr;
    screen.current_group = nullptr;
    scrl_item_release_all(screen);
    for (const auto& box : screen.boxes) {
        if (box->has(BoxFlag::chart)) obj_chart_free(*box);
    }

    for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
        call_report_hook(ReportEvent::object_freed, 0, *object);
        obj_release_links(**object);
    }
    menu_free_screen_menus(screen);
}

void delete_record(screen_rec& screen) {
    trace_screen_freed(screen);
    delete &screen;
}

void free_current_screen(Keeping keeping) {
    screen_rec& screen = *current_screen;
    const ScreenHandle handle = screen.handle;

    // This closes any windows that are still in its panes.
    splitter_free_screen(screen);
    if (!find_screen(handle)) return;
    current_screen = &screen;
    const std::vector<object_rec*> objects = objects_of(screen);

    if (!display_hook) win_invalidate(screen);
    display_state.full_repaint = true;
    kpl_detach_screen_module(screen);

    // A report run that works on the screen frees its records itself, once it has stopped.
    const bool held_by_run = call_report_hook(ReportEvent::screen_closed, 0, &screen) == 1;
    const bool kept = !held_by_run && keeping == Keeping::if_resident && scr_resident_keep(screen);
    send_notice(PX_EV_FORM_CLOSE, kept, &screen);
    if (!kept) remove_field_menus(screen);
    const bool had_menu = menu_has_menu_attr(screen);
    if (had_menu) sm_menu_remove(MNS_SCREEN);
    const bool freed = !kept && !held_by_run;
    if (freed) release_contents(screen, objects);

    win_unlink(screen);
    if (freed) delete_record(screen);
    if (had_menu) menu_activate_first_menu_bar();
}

// False when application code closed or covered the screen, or a tab card refused.
bool run_exit_processing(screen_rec& screen, int exit_flags) {
    const ScreenHandle handle = screen.handle;

    inp_leave_field(K_OTHER, false, nullptr);
    if (!is_current_screen(handle) || tab_hide_all_cards(K_OTHER) != 0) return false;
    if (!screen.below || !screen.below->has(ScreenFlag::entry_pending)) sm_lstore();
    if (is_current_screen(handle)) scr_run_screen_function(exit_flags);
    if (is_current_screen(handle)) scr_announce_screen_event(screen, closing_flags);
    return is_current_screen(handle);
}

void recount_submenus() {
    if (win_submenu_depth != 0) return;
    for (const screen_rec* screen = stack_top; screen && screen->has(ScreenFlag::submenu); screen = screen->below) {
        ++win_submenu_depth;
    }
}

// Frees the current screen, which has been left, and returns to the one below.
void remove_current_window(Keeping keeping) {
    screen_rec& screen = *current_screen;
    const bool was_internal = screen.has(ScreenFlag::internal);

    win_emphasis_off(screen);
    key_remove_widget_timeouts(screen.handle, 0);
    free_current_screen(keeping);
    // The window is gone whatever the screen beneath makes of it: memory that runs out as that is entered again is
    // reported here, and a refill cut short stays due.
    rt_boundary([was_internal] {
        if (current_screen) win_emphasis_on(*current_screen);
        scr_status_redraw();
        if (!was_internal) scr_expose_current_screen(Exposure::by_closing);
    });
    display_state.full_repaint = true;
    recount_submenus();
}

int close_top(int exit_flags) {
    if (current_screen->has(ScreenFlag::zoom_window)) {
        zoom_close_on_key();
        return 0;
    }
    if (current_screen->has(ScreenFlag::zoom_open)) zoom_close_all();

    screen_rec& screen = *current_screen;
    if (screen.has(ScreenFlag::submenu)) {
        inp_submenu_latch = true;
        if (win_submenu_depth > 0) --win_submenu_depth;
    }
    if (screen.has(ScreenFlag::internal)) {
        remove_current_window(Keeping::if_resident);
        return 0;
    }
    const ScreenHandle handle = screen.handle;
    try {
        if (!run_exit_processing(screen, exit_flags)) return -1;
        remove_current_window(Keeping::if_resident);
    } catch (const std::exception&) {
        // Memory ran out before the window went: it stays, entered again as when a window over it closes (what it had
        // not left yet stays as it is). Told once, by the caller.
        if (is_current_screen(handle) && current_screen == stack_top) {
            rt_boundary_with(
                [&screen] {
                    win_emphasis_on(screen);
                    scr_expose_current_screen(Exposure::by_closing);
                },
                [] {});
        }
        throw;
    }
    return 0;
}

// One screen, or all the windows of a split screen.
int close_windows(CloseScope scope, int exit_flags) {
    int result = -1;
    while (current_screen && (scope == CloseScope::any_screen || current_screen->below)) {
        const bool group_goes_on = splitter_select_group();
        result = current_screen ? close_top(exit_flags) : -1;
        if (!group_goes_on || result != 0) break;
    }
    return result;
}

}  // namespace

bool cfg_close_mode_option() { return option(CLOSE_BASE_FORM) == 1 && send_notice(PX_EV_FORWARD_C16) >= 0; }

int win_close_one(CloseScope scope) {
    return close_windows(scope, scope == CloseScope::any_screen ? closing_all_flags : closing_flags);
}

void win_close_all() {
    int attempts = close_attempts_per_screen * (sm_wcount() + 1);
    while (stack_top) {
        current_screen = stack_top;
        if (attempts-- > 0) {
            win_close_one(CloseScope::any_screen);
        } else {
            scr_free_screen();
        }
    }
}

void win_discard_screen() { remove_current_window(Keeping::never); }

void win_put_back_screen() { remove_current_window(Keeping::if_resident); }

void scr_free_screen() {
    if (current_screen) free_current_screen(Keeping::if_resident);
}

void scr_destroy_screen(screen_rec& screen) {
    {
        const CurrentScreenScope scope(screen);
        splitter_free_screen(screen);
        const std::vector<object_rec*> objects = objects_of(screen);
        kpl_detach_screen_module(screen);
        send_notice(PX_EV_FORM_CLOSE, 0, &screen);
        remove_field_menus(screen);
        release_contents(screen, objects);
    }
    delete_record(screen);
}

}  // namespace kov

using namespace kov;

int sm_submenu_close() try {
    while (win_submenu_depth > 0 && current_screen && current_screen->has(ScreenFlag::submenu)) {
        if (win_close_one() != 0) break;
    }
    if (win_submenu_depth == 0) inp_submenu_latch = option(OP_SUBMENU) != 0;
    return win_submenu_depth;
}
KOV_BOUNDARY(-1)

int sm_close_window() try {
    sm_submenu_close();
    return close_windows(cfg_close_mode_option() ? CloseScope::any_screen : CloseScope::window, closing_flags);
}
KOV_BOUNDARY(-1)

int sm_close_screen() try {
    sm_submenu_close();
    return close_windows(CloseScope::any_screen, closing_flags);
}
KOV_BOUNDARY(-1)
