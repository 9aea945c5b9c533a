#include "mswin/services/status_times.h"

#include <windows.h>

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

void CALLBACK second_turned(HWND, UINT, UINT_PTR id, DWORD);

void wait_for_next_second() {
    using std::chrono::milliseconds;
    const auto now = std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    const milliseconds wait = menu_sb_until_times_change(now);
    timer_id = SetTimer(nullptr, timer_id, static_cast<UINT>(wait.count()), second_turned);
}

// A message may still arrive from a timer that has been stopped. The sections' own writing can reach a loop of its
// own (the status line's hook), which must not show them again meanwhile.
void CALLBACK second_turned(HWND, UINT, UINT_PTR id, DWORD) try {
    mw_within_boundary([&] {
        if (id != timer_id || showing) return;
        {
            const ScopedValue within(showing, true);
            menu_sb_show_times();
            px_status_flush();
        }
        if (depth > 0 && timer_id != 0) wait_for_next_second();
    });
}
KOV_BOUNDARY_VOID

}  // namespace

// A status line without times has no timer, which would only wake the loop.
StatusTimesGoOn::StatusTimesGoOn() {
    if (depth++ == 0 && menu_sb_shows_times()) wait_for_next_second();
}

StatusTimesGoOn::~StatusTimesGoOn() {
    if (--depth == 0 && timer_id != 0) KillTimer(nullptr, std::exchange(timer_id, 0));
}

}  // namespace kov
