#include "screen/windows/window_close.h"

#include <cstdint>
#include <exception>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kov/events.h>
#include <kov/ldb.h>
#include <kov/menus.h>
#include <kov/screens.h>

#include "fields/local_data_blocks.h"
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

// The screens that had to leave the stack before memory let them be freed: whole, as kept records are, linked through
// `next_set_aside`. They are freed at the next close.
screen_rec* set_aside = nullptr;

void set_aside_screen(screen_rec& screen) noexcept { screen.next_set_aside = std::exchange(set_aside, &screen); }

// As far as memory lets it now; the others wait for the next close.
void free_set_aside() noexcept {
    while (set_aside) {
        screen_rec& screen = *std::exchange(set_aside, std::exchange(set_aside->next_set_aside, nullptr));
        try {
            scr_destroy_screen(screen);
        } catch (const std::exception&) {
            set_aside_screen(screen);
            return;
        }
    }
}

// A whole screen off the stack that memory did not let go: kept under its key when that is still registered, with all
// that the user left in it, else set aside. Needs no memory.
void keep_or_set_aside(screen_rec& screen, std::string_view resident_key) noexcept {
    screen_rec* replaced = nullptr;
    if (resident_key.empty() || !scr_resident_keep(screen, resident_key, replaced)) {
        set_aside_screen(screen);
        return;
    }
    if (replaced) scr_free_when_possible(*replaced);
}

// The steps of freeing a screen once it has begun to go: each runs whatever memory does in the ones before, and the
// first failure is thrown again once they all have, when the screen is gone.
class Unstoppable {
public:
    template <typename Step>
    void operator()(Step&& step) noexcept {
        // After a failure the steps tell nothing more: that one is told, once, for all.
        std::optional<FailureOnItsWay> told_later;
        if (failure_) told_later.emplace();
        try {
            step();
        } catch (const std::exception&) {
            keep(std::current_exception());
        }
    }
    // Keeps a failure met outside the steps, unless one came first.
    void keep(std::exception_ptr failure) noexcept {
        if (!failure_) failure_ = std::move(failure);
    }
    void rethrow() const {
        if (failure_) std::rethrow_exception(failure_);
    }

private:
    std::exception_ptr failure_;
};

void remove_field_menus(screen_rec& screen, Unstoppable& step) {
    for (const auto& field : screen.fields) {
        if (menu_install_of(*field)) {
            const ScopedValue on_field(screen.current_element, &field->first());
            step([] { sm_menu_remove(MNS_FIELD); });
        }
        if (menu_has_menu_attr(*field)) step([&field] { menu_free_screen_menus(*field); });
    }
}

// The screen and all its objects, whose links are let go last first.
std::vector<object_rec*> objects_of(screen_rec& screen) {
    std::vector<object_rec*> objects;
    // A walk that other areas extend may stop at a failure of its own: it is found here, not let go by.
    bool whole = true;
    obj_walk_screen(screen, [&](object_rec& object) {
        try {
            objects.push_back(&object);
            return 0;
        } catch (const std::exception&) {
            whole = false;
            return 1;
        }
    });
    if (!whole) throw std::bad_alloc();
    return objects;
}

void destroy_listed(screen_rec& screen, const std::vector<object_rec*>& objects);

// What freeing a screen takes that memory can refuse. Taken while a refusal leaves the screen whole; for a close,
// before the database hook hears of it.
class Freeing {
public:
    Freeing(screen_rec& screen, Keeping keeping)
        : keeping_(keeping),
          objects_(objects_of(screen)),
          resident_key_(keeping == Keeping::if_resident ? scr_resident_key(screen) : std::nullopt),
          replaced_(resident_key_ ? scr_resident_kept(*resident_key_) : nullptr),
          replaced_objects_(replaced_ ? objects_of(*replaced_) : std::vector<object_rec*>()),
          listed_at_(obj_made_or_freed),
          names_at_(scr_resident_names_changed) {}

    // The screen's objects now: listed again only when any object was made or freed, or a name registered or dropped,
    // meanwhile.
    const std::vector<object_rec*>& objects(screen_rec& screen) {
        const bool names_changed = names_at_ != scr_resident_names_changed;
        if (names_changed && keeping_ == Keeping::if_resident) resident_key_ = scr_resident_key(screen);
        if (names_changed || listed_at_ != obj_made_or_freed) {
            objects_ = objects_of(screen);
            // The kept record may have gone meanwhile, or another taken its place.
            replaced_ = resident_key_ ? scr_resident_kept(*resident_key_) : nullptr;
            replaced_objects_ = replaced_ ? objects_of(*replaced_) : std::vector<object_rec*>();
            listed_at_ = obj_made_or_freed;
            names_at_ = scr_resident_names_changed;
        }
        return objects_;
    }

    // Whether the resident list takes the screen over; a record that it replaces is freed.
    bool keep(screen_rec& screen, Unstoppable& step) {
        screen_rec* replaced = nullptr;
        if (!resident_key_ || !scr_resident_keep(screen, *resident_key_, replaced)) return false;
        if (replaced && replaced == replaced_ && listed_at_ == obj_made_or_freed) {
            step([this] { destroy_listed(*replaced_, replaced_objects_); });
        } else if (replaced) {
            scr_free_when_possible(*replaced);
        }
        return true;
    }

private:
    Keeping keeping_;
    std::vector<object_rec*> objects_;
    std::optional<std::string> resident_key_;
    screen_rec* replaced_;  // the record that keeping the screen would replace
    std::vector<object_rec*> replaced_objects_;
    std::uint64_t listed_at_;
    std::uint64_t names_at_;
};

// Runs, while the screen is current and whole, all that other areas must do before its records go.
void release_contents(screen_rec& screen, const std::vector<object_rec*>& objects, Unstoppable& step) {
    screen.current_element = nullptr;
    screen.current_group = nullptr;
    step([&screen] { scrl_item_release_all(screen); });
    for (const auto& box : screen.boxes) {
        if (box->has(BoxFlag::chart)) step([&box] { obj_chart_free(*box); });
    }

    for (auto object = objects.rbegin(); object != objects.rend(); ++object) {
        step([object] { call_report_hook(ReportEvent::object_freed, 0, *object); });
        step([object] { obj_release_links(**object); });
    }
    step([&screen] { menu_free_screen_menus(screen); });
}

void delete_record(screen_rec& screen, Unstoppable& step) {
    step([&screen] { trace_screen_freed(screen); });
    delete &screen;
}

// Frees a screen that is on no stack, whose objects are listed, whatever memory does; the first failure is thrown once
// it is gone.
void destroy_listed(screen_rec& screen, const std::vector<object_rec*>& objects) {
    Unstoppable step;
    {
        const CurrentScreenScope scope(screen);
        step([&screen] { kpl_detach_screen_module(screen); });
        step([&screen] { send_notice(PX_EV_FORM_CLOSE, 0, &screen); });
        remove_field_menus(screen, step);
        release_contents(screen, objects, step);
    }
    delete_record(screen, step);
    step.rethrow();
}

void free_current_screen(Freeing& freeing) {
    screen_rec& screen = *current_screen;
    const ScreenHandle handle = screen.handle;

    // This closes any windows that are still in its panes.
    splitter_free_screen(screen);
    if (!find_screen(handle)) return;
    current_screen = &screen;
    const std::vector<object_rec*>& objects = freeing.objects(screen);

    // From here on the screen goes, whatever memory does.
    Unstoppable step;
    step([&screen] {
        if (!display_hook) win_invalidate(screen);
    });
    display_state.full_repaint = true;
    // The module of an opening cut short stays with a kept screen, for the next try.
    const bool module_for_next_try = screen.module_ran_for_next_try;
    if (!module_for_next_try) step([&screen] { kpl_detach_screen_module(screen); });

    // A report run that works on the screen frees its records itself, once it has stopped.
    const bool held_by_run = call_report_hook(ReportEvent::screen_closed, 0, &screen) == 1;
    const bool kept = !held_by_run && freeing.keep(screen, step);
    if (module_for_next_try && !kept) step([&screen] { kpl_detach_screen_module(screen); });
    step([&screen, kept] { send_notice(PX_EV_FORM_CLOSE, kept, &screen); });
    if (!kept) remove_field_menus(screen, step);
    const bool had_menu = menu_has_menu_attr(screen);
    if (had_menu) step([] { sm_menu_remove(MNS_SCREEN); });
    const bool freed = !kept && !held_by_run;
    if (freed) release_contents(screen, objects, step);

    win_unlink(screen);
    if (freed) delete_record(screen, step);
    if (had_menu) step([] { menu_activate_first_menu_bar(); });
    step.rethrow();
}

// False when application code closed or covered the screen, or a tab card refused. Once the screen is to go, what
// freeing it takes is made ready before the database hook hears of it.
bool run_exit_processing(screen_rec& screen, int exit_flags, std::optional<Freeing>& freeing) {
    const ScreenHandle handle = screen.handle;

    inp_leave_field(K_OTHER, false, nullptr);
    if (!is_current_screen(handle) || tab_hide_all_cards(K_OTHER) != 0) return false;
    // A store that runs out of memory keeps the screen, as a cover does. A screen that still waits for its refill, as
    // memory ran out before, holds older values than the blocks do.
    const bool below_pending = screen.below && screen.below->has(ScreenFlag::entry_pending);
    if (!below_pending && !screen.has(ScreenFlag::entry_pending)) ldb_store_all();
    if (is_current_screen(handle)) scr_run_screen_function(exit_flags);
    if (!is_current_screen(handle)) return false;
    freeing.emplace(screen, Keeping::if_resident);
    scr_announce_screen_event(screen, closing_flags);
    return is_current_screen(handle);
}

void recount_submenus() {
    if (win_submenu_depth != 0) return;
    for (const screen_rec* screen = stack_top; screen && screen->has(ScreenFlag::submenu); screen = screen->below) {
        ++win_submenu_depth;
    }
}

// Once a window has gone: the one beneath comes back to the top.
void return_to_window_beneath(bool was_internal, Unstoppable& step) {
    step([was_internal] {
        if (current_screen) win_emphasis_on(*current_screen);
        scr_status_redraw();
        if (!was_internal) scr_expose_current_screen(Exposure::by_closing);
    });
    display_state.full_repaint = true;
    recount_submenus();
}

// Frees the current screen, which has been left, and returns to the one below. Memory that runs out before the screen
// begins to go is thrown, with the screen whole.
void remove_current_window(Freeing& freeing) {
    const OneReport told_once;
    screen_rec& screen = *current_screen;
    const ScreenHandle handle = screen.handle;
    const bool was_internal = screen.has(ScreenFlag::internal);

    win_emphasis_off(screen);
    key_remove_widget_timeouts(screen.handle, 0);
    // The window is gone whatever the rest of its freeing or the screen beneath makes of it: memory that runs out then
    // is told here, once, and a refill cut short stays due.
    Unstoppable step;
    try {
        free_current_screen(freeing);
    } catch (const std::exception&) {
        if (find_screen(handle)) throw;
        step.keep(std::current_exception());
    }
    return_to_window_beneath(was_internal, step);
    free_set_aside();
    rt_boundary([&step] { step.rethrow(); });
}

void remove_current_window(Keeping keeping) {
    Freeing freeing(*current_screen, keeping);
    remove_current_window(freeing);
}

// For a screen that goes without its exit processing: a database hook that heard it entered hears it leave. False when
// the hook took the screen away or made another one current.
bool tell_left_unasked(screen_rec& screen) {
    const ScreenHandle handle = screen.handle;
    if (screen.entry_told) scr_announce_screen_event(screen, closing_flags);
    return is_current_screen(handle);
}

// Takes the current screen away without its exit processing: it could not be read to its end, a kept record could not
// be opened again, or it must go unasked. Should memory not let it be freed, it leaves the stack all the same, whole:
// a screen to keep under `resident_key` is kept there, as it would have been, and any other waits to be freed at a
// later close. Memory that runs out is told, once, unless a failure is on its way to be told already.
void take_away_current_window(Keeping keeping, std::string_view resident_key = {}) noexcept {
    const OneReport told_once;
    const ScreenHandle handle = current_screen->handle;
    const bool was_internal = current_screen->has(ScreenFlag::internal);
    try {
        if (!tell_left_unasked(*current_screen)) return;
        remove_current_window(keeping);
        return;
    } catch (const std::exception& failure) {
        rt_boundary_report(failure);
    }
    screen_rec* const screen = find_screen(handle);
    if (!screen) return;

    // What the screen's window and menu must not keep while it waits; its records stay whole.
    Unstoppable step;
    step([screen] { win_emphasis_off(*screen); });
    key_remove_widget_timeouts(handle, 0);
    step([screen] { send_notice(PX_EV_FORM_CLOSE, 1, screen); });
    const bool had_menu = menu_has_menu_attr(*screen);
    if (had_menu) {
        step([screen] {
            const CurrentScreenScope scope(*screen);
            sm_menu_remove(MNS_SCREEN);
        });
    }
    display_state.full_repaint = true;
    const bool was_top = screen == stack_top;
    win_unlink(*screen);
    keep_or_set_aside(*screen, keeping == Keeping::if_resident ? resident_key : std::string_view());
    if (had_menu) step([] { menu_activate_first_menu_bar(); });
    if (was_top) return_to_window_beneath(was_internal, step);
}

int close_top(int exit_flags) {
    if (current_screen->has(ScreenFlag::zoom_window)) {
        zoom_close_on_key();
        return 0;
    }
    if (current_screen->has(ScreenFlag::zoom_open)) zoom_close_all();

    screen_rec& screen = *current_screen;
    const ScreenHandle handle = screen.handle;
    const bool counted_off = screen.has(ScreenFlag::submenu) && win_submenu_depth > 0;
    if (screen.has(ScreenFlag::submenu)) inp_submenu_latch = true;
    if (counted_off) --win_submenu_depth;
    // Memory that runs out before the window goes leaves it counted as a submenu, as it was.
    const ScopeExit count_again([handle, counted_off, unwinding = std::uncaught_exceptions()] {
        if (counted_off && std::uncaught_exceptions() > unwinding && find_screen(handle)) ++win_submenu_depth;
    });
    if (screen.has(ScreenFlag::internal)) {
        remove_current_window(Keeping::if_resident);
        return 0;
    }
    try {
        std::optional<Freeing> freeing;
        if (!run_exit_processing(screen, exit_flags, freeing)) return -1;
        remove_current_window(*freeing);
    } catch (const std::exception&) {
        // Memory ran out before the window went: it stays, entered again as when a window over it closes (what it had
        // not left yet stays as it is). Told once, by the caller.
        if (is_current_screen(handle) && current_screen == stack_top) {
            const FailureOnItsWay told_by_the_caller;
            rt_boundary<OnFailure::quiet>([&screen] {
                win_emphasis_on(screen);
                scr_expose_current_screen(Exposure::by_closing);
            });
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
    std::optional<int> tells;
    while (stack_top) {
        current_screen = stack_top;
        if (attempts > 0) {
            --attempts;
            win_close_one(CloseScope::any_screen);
        } else {
            // The rest go unasked. A database hook that opens a window whenever it hears one leave hears no more than
            // the screens then open could need; a screen freed untold is entered anew at its next opening.
            if (!tells) tells = close_attempts_per_screen * (sm_wcount() + 1);
            screen_rec& screen = *current_screen;
            if (screen.entry_told && *tells > 0) {
                --*tells;
                if (!tell_left_unasked(screen)) continue;
            }
            screen.entry_told = false;
            scr_free_screen();
        }
    }
    free_set_aside();
}

void win_discard_all() noexcept {
    // As when closing everything: a database hook that opens a window whenever it hears one leave hears no more than
    // the screens now open could need, and the rest go untold.
    int tells = close_attempts_per_screen * (sm_wcount() + 1);
    while (stack_top) {
        current_screen = stack_top;
        if (current_screen->entry_told && tells-- <= 0) current_screen->entry_told = false;
        take_away_current_window(Keeping::never);
    }
    free_set_aside();
}

void win_discard_screen() noexcept { take_away_current_window(Keeping::never); }

void win_put_back_screen(std::string_view resident_key) noexcept {
    take_away_current_window(Keeping::if_resident, resident_key);
}

void scr_free_screen() {
    if (!current_screen) return;
    Freeing freeing(*current_screen, Keeping::if_resident);
    free_current_screen(freeing);
}

void scr_destroy_screen(screen_rec& screen) {
    std::vector<object_rec*> objects;
    {
        const CurrentScreenScope scope(screen);
        splitter_free_screen(screen);
        // Memory that runs out before anything of it goes leaves the record whole, never half freed.
        objects = objects_of(screen);
    }
    rt_boundary([&] { destroy_listed(screen, objects); });
}

void scr_free_when_possible(screen_rec& screen) noexcept {
    try {
        scr_destroy_screen(screen);
    } catch (const std::exception&) {
        set_aside_screen(screen);
    }
}

}  // namespace kov

using namespace kov;

namespace {

// The submenu depth left. Memory that runs out is thrown: the window beneath the submenus is not closed in their place.
int close_submenus() {
    while (win_submenu_depth > 0 && current_screen && current_screen->has(ScreenFlag::submenu)) {
        if (win_close_one() != 0) break;
    }
    if (win_submenu_depth == 0) inp_submenu_latch = option(OP_SUBMENU) != 0;
    return win_submenu_depth;
}

}  // namespace

// Each closes one window or more: memory that runs out is told once for all of them.
int sm_submenu_close() try { return rt_one_report(close_submenus); }
KOV_BOUNDARY(-1)

int sm_close_window() try {
    return rt_one_report([] {
        close_submenus();
        return close_windows(cfg_close_mode_option() ? CloseScope::any_screen : CloseScope::window, closing_flags);
    });
}
KOV_BOUNDARY(-1)

int sm_close_screen() try {
    return rt_one_report([] {
        close_submenus();
        return close_windows(CloseScope::any_screen, closing_flags);
    });
}
KOV_BOUNDARY(-1)
