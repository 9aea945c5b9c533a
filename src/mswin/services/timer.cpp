#include "mswin/services/timer.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "mswin/boundary.h"
#include "px/dispatch.h"
#include "runtime/boundary.h"

namespace kov {
namespace {

constexpr std::int64_t milliseconds_per_tenth = 100;
constexpr std::int64_t longest_period = 60'000;

UINT_PTR timer_id = 0;
std::int64_t remaining = 0;  // milliseconds after the period that is running

void stop() {
    if (timer_id != 0) KillTimer(nullptr, std::exchange(timer_id, 0));
}

void CALLBACK period_ended(HWND, UINT, UINT_PTR id, DWORD);

void start_period() {
    const std::int64_t period = std::min(remaining, longest_period);
    remaining -= period;
    timer_id = SetTimer(nullptr, timer_id, static_cast<UINT>(period), period_ended);
}

// A message may still arrive from a timer that has been stopped.
void CALLBACK period_ended(HWND, UINT, UINT_PTR id, DWORD) try {
    mw_within_boundary([&] {
        if (id == timer_id) remaining > 0 ? start_period() : stop();
    });
}
KOV_BOUNDARY_VOID

}  // namespace

int mw_timer_set(int tenths) {
    if (tenths < 0) return px_no_object;
    if (tenths == 0) {
        stop();
        return px_ok;
    }
    if (mw_timer_running()) return px_cannot_create;
    remaining = tenths * milliseconds_per_tenth;
    start_period();
    return mw_timer_running() ? px_ok : px_cannot_create;
}

bool mw_timer_running() { return timer_id != 0; }

}  // namespace kov
