#include "px/input/callback.h"

#include <kov/keys.h>

#include "px/fields/caret.h"
#include "px/forms/sync.h"
#include "px/input/queue.h"
#include "px/input/typed_run.h"
#include "px/opcodes.h"
#include "runtime/scope_guard.h"

namespace kov {
namespace {

constexpr int no_time_limit = -1;
constexpr int milliseconds_per_tenth = 100;

bool timer_running() { return px_send(PX_OP_TIMER_PENDING) != 0; }

void work_once(bool may_block) {
    px_sync();
    bool worked = px_send(PX_OP_PROCESS_MESSAGES, false);
    // Input that those messages queued is about to move the cursor: the caret follows it at the next synchronisation.
    // Placed now, on the field that the cursor is leaving, it would take the focus from the control that the user has
    // just clicked, and close the list that the click dropped.
    if (px_inq_empty()) px_caret_update();
    worked |= px_send(PX_OP_PROCESS_MESSAGES, false) != 0;
    // A message box that the synchronisation showed has queued its answer already.
    if (may_block && !worked && px_inq_empty()) px_send(PX_OP_PROCESS_MESSAGES, true);
}

bool wait_for_key(int tenths) {
    if (px_absorb_state_packets()) return true;
    // The busy cursor shown until the next input ends as the program turns to wait for it, but for a look that does
    // not wait: left on while the program waits, it would show it busy when idle, as from its start until the user's
    // first key or click.
    if (tenths != 0) px_busy_cursor_end();
    const bool timed = tenths > 0 && px_send(PX_OP_TIMER, tenths) == px_ok;
    const ScopeExit stop_timer([timed] {
        if (timed) px_send(PX_OP_TIMER, 0);
    });
    const bool endless = tenths < 0;
    do {
        work_once(timed || endless);
        if (px_absorb_state_packets()) return true;
    } while (endless || (timed && timer_running()));
    return false;
}

int read_key(bool unmapped) {
    wait_for_key(no_time_limit);
    px_busy_cursor_end();
    px_current_packet() = px_inq_get();
    const int key = px_current_packet().key;
    return key == PX_KEY_NEXT_OCC && px_in_typed_run() && !unmapped ? NL : key;
}

void sleep_for(int milliseconds) {
    if (milliseconds <= 0) return;
    // The sleep lets the window system paint: a screen closed just before would show as an empty frame all the while.
    px_sync();
    const int rounded = milliseconds / milliseconds_per_tenth +
                        (milliseconds % milliseconds_per_tenth >= milliseconds_per_tenth / 2 ? 1 : 0);
    if (px_send(PX_OP_TIMER, std::max(rounded, 1)) != px_ok) return;
    while (timer_running()) px_send(PX_OP_PROCESS_MESSAGES, true);
}

void control_terminal(int operation, void* data) {
    if (operation == static_cast<int>(TerminalOp::bell)) {
        if (px_typed_run_lets_bell_ring()) px_send(PX_OP_BEEP);
    } else {
        px_send(PX_OP_TERMINAL_CONTROL, operation, data);
    }
}

}  // namespace

int px_input_callback(PlatformRequest request, int argument, void* data) {
    switch (request) {
        case PlatformRequest::get_key: return read_key(false);
        case PlatformRequest::get_key_unmapped: return read_key(true);
        case PlatformRequest::wait_for_input: return wait_for_key(data ? *static_cast<int*>(data) : no_time_limit);
        case PlatformRequest::run_command:
            px_sync();
            return px_send(PX_OP_RUN_PROGRAM, argument, static_cast<const char*>(data));
        case PlatformRequest::terminal_control: control_terminal(argument, data); break;
        case PlatformRequest::discard_typeahead: px_inq_clear(); break;
        case PlatformRequest::sleep: sleep_for(data ? *static_cast<int*>(data) : 0); break;
        default: px_send(PX_OP_HELP_INIT, static_cast<int>(request), &argument); break;
    }
    return 0;
}

}  // namespace kov
