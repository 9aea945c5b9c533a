#include "rw/screens/screen_services.h"

#include <algorithm>
#include <exception>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include <kov/cursor.h>
#include <kov/dialogue.h>
#include <kov/keys.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "kpl/functions/registry.h"
#include "kpl/run/application_code.h"
#include "menus/menu/character_menus.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "screen/dialogue/control_strings.h"
#include "screen/objects/line_styles.h"
#include "screen/windows/extension_hooks.h"
#include "screen/windows/window_open.h"

namespace kov {
namespace {

constexpr auto line_style_item = static_cast<ItemCode>(88);
// What the idle timer of the pending-key loop pushes back when the user has left the keyboard alone.
constexpr int idle_key = APP20;

int open_by_mode(std::string_view name, int32_t flags) {
    const std::string file(name);
    switch (flags & rw_open_flag::how_mask) {
        case rw_open_flag::read_file: return win_open_by_name(file, {0, 0});
        case rw_open_flag::from_memory: return win_open_image(name, win_open_name(), {0, 0});
        case rw_open_flag::select_window: return sm_n_wselect(file.c_str()) == -1 ? -1 : 0;
        default: return -1;
    }
}

// A hidden report screen draws its boxes in the styles their items name.
void apply_line_styles(screen_rec& screen) {
    for (const auto& box : screen.boxes) {
        if (box->has(BoxFlag::full_width)) continue;
        const std::string_view name = box->items.text(line_style_item);
        if (name.empty()) continue;
        if (const std::optional<LineStyle> style = scr_line_style_code(name))
            box->line_style = static_cast<std::uint8_t>(*style);
    }
}

bool pending_key_flag = false;

int pending_timer(int) {
    if (!pending_key_flag && !menu_char_is_open() && sm_keyhit(1) == 0) {
        sm_ungetkey(idle_key);
        return -1;
    }
    return 0;
}

}  // namespace

rw_current_screen_kept::rw_current_screen_kept() {
    if (current_screen) handle_ = current_screen->handle;
}

rw_current_screen_kept::~rw_current_screen_kept() {
    if (!handle_) return;
    if (screen_rec* screen = find_screen(*handle_)) current_screen = screen;
}

int rw_screen_open(std::string_view name, int32_t flags) {
    // The transaction manager hears nothing of a screen that only serves the report writer.
    const ScopedValue quiet_tm(database_hook, (flags & rw_open_flag::without_tm) ? nullptr : database_hook);
    const bool notices = (flags & (rw_open_flag::select_window | rw_open_flag::no_notice)) == 0;
    if (notices) send_notice(PX_EV_SUPPRESS_NEXT, 0);
    rw_screen_entry_ran_out = false;
    const int result = open_by_mode(name, flags);
    screen_rec* const opened = result == 0 ? current_screen : nullptr;
    try {
        if (opened && std::exchange(rw_screen_entry_ran_out, false)) throw std::bad_alloc();
        if (notices) send_notice(PX_EV_SUPPRESS_NEXT, 1);
        if (!opened) return result != 0 ? result : -1;
        if (flags & rw_open_flag::centred) send_notice(PX_EV_FORM_CENTRE, 0, opened);
        if (rt_busy_flags.empty() && !(flags & rw_open_flag::shown)) {
            opened->flags.set(ScreenFlag::window_hidden);
            apply_line_styles(*opened);
        }
    } catch (const std::exception&) {
        // Memory ran out: the caller never gets the screen, which goes again.
        if (opened && current_screen == opened) {
            if ((flags & rw_open_flag::how_mask) == rw_open_flag::select_window) {
                sm_wdeselect();
            } else {
                sm_close_screen();
            }
        }
        throw;
    }
    return 0;
}

void rw_screen_close(int32_t flags) {
    const ScopedValue quiet_tm(database_hook, (flags & rw_open_flag::without_tm) ? nullptr : database_hook);
    sm_close_screen();
}

int rw_pending_keys(int interval) {
    // The user acts on the open windows as in the dialogue: what another program sends meanwhile is this loop's to
    // run, though the run that polls it was started by a control string.
    const DialogueWait waiting;
    if (!display_hook) sm_flush();
    if (sm_keyhit(0) == 0) return 0;
    const Flags<BusyFlag> busy = std::exchange(rt_busy_flags, {});
    const int old_close = sm_keyoption(CLWIN, KEY_XLATE, CLWIN);
    const int old_exit = sm_keyoption(EXIT, KEY_XLATE, EXIT);
    static constexpr char timer_name[] = "t";
    const FunctionsSetAside timers(
        HookKind::idle_timer,
        hook_row(timer_name, pending_timer, static_cast<std::uint8_t>(std::clamp(interval, 1, 255))));
    const ScopeExit restore([&] {
        if (old_close >= 0) sm_keyoption(CLWIN, KEY_XLATE, old_close);
        if (old_exit >= 0) sm_keyoption(EXIT, KEY_XLATE, old_exit);
        rt_busy_flags = busy;
        pending_key_flag = false;
    });
    const int windows = sm_wcount();
    int key = 0;
    for (;;) {
        pending_key_flag = sm_wcount() > windows;
        // Read as the dialogue reads it, so that a button the user presses gives its key or runs its control
        // string.
        key = sm_input(IN_AUTO);
        const char* bound = sm_getjctrl(key, 0);
        if (!bound || !*bound) bound = sm_getjctrl(key, 1);
        if (bound && *bound) {
            app_run_key_control_string(key, bound);
        } else if (key == CLWIN || key == EXIT) {
            rw_screen_close(rw_open_flag::without_tm);
        } else {
            break;
        }
        if (sm_wcount() < windows) break;
    }
    return key;
}

}  // namespace kov
