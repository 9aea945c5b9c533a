#include "mswin/services/status_times.h"

#include <chrono>
#include <utility>

#include "menus/status_bar/status_bar.h"
#include "mswin/boundary.h"
#include "px/services/status_line.h"
#include "runtime/boundary.h"
#include "runtime/scope_guard.h"

namespace kov {
namespace {

int depth = 0;
UINT_PTR timer_id = 0;
bool showing = false;
// Whether the timer's message now being handled was taken by a loop of the window system's, which showed it to the
// message filter first.
bool tick_in_loop = false;

void CALLBACK second_turned(HWND, UINT, UINT_PTR id, DWORD);

void wait_for_next_second() {
    using std::chrono::milliseconds;
    const auto now = std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    const milliseconds wait = menu_sb_until_times_change(now);
    timer_id = SetTimer(nullptr, timer_id, static_cast<UINT>(wait.count()), second_turned);
}

// A status line without times has no timer, which would only wake the loop.
void start_if_times_shown() {
    if (timer_id == 0 && menu_sb_shows_times()) wait_for_next_second();
}

void stop() {
    if (timer_id != 0) KillTimer(nullptr, std::exchange(timer_id, 0));
    tick_in_loop = false;
}

// A message may still arrive from a timer that has been stopped. The sections' own writing can reach a loop of its
// own (the status line's hook), which must not show them again meanwhile. Without a scope, the timer serves only the
// loop that its filter saw: a message that reaches it elsewhere finds the program back in its own waits.
void CALLBACK second_turned(HWND, UINT, UINT_PTR id, DWORD) try {
    mw_within_boundary([&] {
        if (id != timer_id || showing) return;
        if (depth == 0 && !std::exchange(tick_in_loop, false)) return stop();
        {
            const ScopedValue within(showing, true);
            menu_sb_show_times();
            px_status_flush();
        }
        if (timer_id != 0) wait_for_next_second();
    });
}
KOV_BOUNDARY_VOID

}  // namespace

StatusTimesGoOn::StatusTimesGoOn() {
    if (depth++ > 0) return;
    menu_sb_times_added = start_if_times_shown;
    start_if_times_shown();
}

StatusTimesGoOn::~StatusTimesGoOn() {
    if (--depth > 0) return;
    menu_sb_times_added = nullptr;
    stop();
}

void mw_status_times_see_loop_message(int filter_code, const MSG& message) {
    // The program's own codes are not the window system's loops.
    if (depth > 0 || filter_code < 0 || filter_code >= MSGF_USER) return;
    if (message.message == WM_TIMER && !message.hwnd && timer_id != 0 && message.wParam == timer_id) {
        tick_in_loop = true;
        return;
    }
    start_if_times_shown();
}

}  // namespace kov
