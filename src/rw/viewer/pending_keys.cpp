#include "rw/viewer/pending_keys.h"

#include <algorithm>

#include <kov/cursor.h>
#include <kov/keys.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "kpl/functions/registry.h"
#include "kpl/run/application_code.h"
#include "menus/menu/character_menus.h"
#include "runtime/display_hook.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "rw/viewer/viewer.h"
#include "screen/dialogue/control_strings.h"

namespace kov {
namespace {

// The key the idle timer pushes when the user has left the keyboard alone; nothing binds it, so the loop ends.
constexpr int idle_key = APP20;
constexpr int timer_stops = -1;
// The key with which the viewer asks itself to bring the shown page up to date.
constexpr int viewer_update_key = APP3;

// How many windows were open when the loop started; -1 outside it. While a window opened during the loop is open,
// the go-to-page window among them, the user is busy with it, so the loop does not end: the idle key would close it.
int windows_at_start = -1;

int idle_timer(int) {
    if (sm_wcount() > windows_at_start || menu_char_is_open() || sm_keyhit(1)) return 0;
    sm_ungetkey(idle_key);
    return timer_stops;
}

}  // namespace

int rw_viewer_pending_keys(int tenths) {
    // As in the dialogue, what another program sends while the user acts on the viewer is this loop's to run.
    const DialogueWait waiting;
    if (!display_hook) sm_flush();
    if (!sm_keyhit(0)) return 0;

    const ScopedValue batch(rt_batch_mode, false);
    const int old_clwin = sm_keyoption(CLWIN, KEY_XLATE, CLWIN);
    const int old_exit = sm_keyoption(EXIT, KEY_XLATE, EXIT);
    const FunctionsSetAside timers(HookKind::idle_timer,
                                   hook_row("t", idle_timer, static_cast<std::uint8_t>(std::max(tenths, 1))));
    const ScopeExit restore([&] {
        sm_keyoption(CLWIN, KEY_XLATE, old_clwin);
        sm_keyoption(EXIT, KEY_XLATE, old_exit);
    });

    const int windows = sm_wcount();
    const ScopedValue counted(windows_at_start, windows);
    int key = 0;
    bool user_key = false;
    while (sm_wcount() >= windows) {
        key = sm_input(IN_AUTO);
        user_key = user_key || key != viewer_update_key;
        if (std::optional<std::string> control = app_lookup_ctrl(key); control && !control->empty()) {
            app_run_key_control_string(key, *control);
        } else if (key == CLWIN || key == EXIT) {
            if (!rw_viewer_close()) sm_close_window();
        } else if (key == CLAPP) {
            // The user closes the application while the run writes: the viewer goes as when closed by hand, which
            // stops the run and makes what waited for it, and the application hears the key once the run has
            // stopped, as it would with no run going on.
            rw_viewer_close();
            sm_ungetkey(CLAPP);
            break;
        } else {
            break;
        }
        // Only the viewer's own refresh was waiting: nobody is at the keyboard, so the run goes on at once.
        if (!user_key && !sm_keyhit(0)) break;
    }
    return key;
}

}  // namespace kov
