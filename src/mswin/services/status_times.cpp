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

constexpr const char* times_window_class = "KovStatusTimes";
constexpr UINT_PTR times_timer = 1;
// Sent by the waker's thread; the window takes it within any wait for messages, also one for the mouse's alone.
constexpr UINT woken_message = WM_APP;
// The waker is aimed again at each tick; should the program not take its message meanwhile, it wakes the loop again.
constexpr DWORD waker_period_ms = 1000;

int depth = 0;
// How many of the open scopes cover a loop that takes the mouse's messages alone.
int mouse_only_depth = 0;
// The window that took a press which a loop of the window system's handed on to a loop that takes the mouse's
// messages alone, until the button is let go; else null. Whether it has been seen holding the mouse.
HWND held_by = nullptr;
bool seen_holding = false;
bool running = false;
bool showing = false;
// Whether the timer's message now being handled was taken by a loop of the window system's, which showed it to the
// message filter first.
bool tick_in_loop = false;
HWND window = nullptr;
HANDLE waker = nullptr;

void second_turned(bool by_timer);

// A failure of the writing (memory run out) ends this one tick, as at the program's other window procedures: the times
// go on at the next.
LRESULT CALLBACK times_procedure(HWND to, UINT message, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary([&]() -> LRESULT {
        if (message == WM_TIMER && wparam == times_timer) {
            second_turned(true);
            return 0;
        }
        if (message == woken_message) {
            second_turned(false);
            return 0;
        }
        return DefWindowProcA(to, message, wparam, lparam);
    });
}
KOV_BOUNDARY(0)

// The timer is a window's, not a callback's: the window system would hide a fault within a timer's callback and go
// on, leaving the times stopped for the rest of the run; in a window procedure it ends the program as anywhere else.
HWND times_window() {
    if (window) return window;
    const HINSTANCE instance = GetModuleHandleA(nullptr);
    const WNDCLASSA description{
        .lpfnWndProc = times_procedure, .hInstance = instance, .lpszClassName = times_window_class};
    RegisterClassA(&description);
    window = CreateWindowExA(0, times_window_class, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, instance, nullptr);
    return window;
}

// On the timer's own thread, which tells nothing.
void CALLBACK wake(void* to, BOOLEAN) {
    return mw_within_boundary([to] { SendNotifyMessageA(static_cast<HWND>(to), woken_message, 0, 0); });
}

void aim_waker(DWORD wait) {
    if (waker) {
        ChangeTimerQueueTimer(nullptr, waker, wait, waker_period_ms);
    } else if (!CreateTimerQueueTimer(&waker, nullptr, wake, window, wait, waker_period_ms, WT_EXECUTEINTIMERTHREAD)) {
        waker = nullptr;
    }
}

// Waits for its last message to be sent, so none comes from it once it is gone.
void stop_waker() {
    if (waker) DeleteTimerQueueTimer(nullptr, std::exchange(waker, nullptr), INVALID_HANDLE_VALUE);
}

void wait_for_next_second() {
    using std::chrono::milliseconds;
    const auto now = std::chrono::duration_cast<milliseconds>(std::chrono::system_clock::now().time_since_epoch());
    const auto wait = static_cast<UINT>(menu_sb_until_times_change(now).count());
    running = times_window() && SetTimer(window, times_timer, wait, nullptr) != 0;
    if (running && (mouse_only_depth > 0 || held_by)) aim_waker(wait);
}

// A status line without times has no timer, which would only wake the loop.
void start_if_times_shown() {
    if (!running && menu_sb_shows_times()) wait_for_next_second();
}

void stop() {
    if (running) KillTimer(window, times_timer);
    running = false;
    tick_in_loop = false;
    held_by = nullptr;
    stop_waker();
}

void let_go() {
    held_by = nullptr;
    if (mouse_only_depth == 0) stop_waker();
}

// The loop that follows a held button holds the mouse for the window that took the press, and lets it go as it ends.
// Where that loop does not hold the mouse, the button counts as held until a loop shows the filter a message that is
// not the mouse's.
void let_go_once_the_mouse_is() {
    if (!held_by) return;
    if (GetCapture() == held_by) {
        seen_holding = true;
    } else if (seen_holding) {
        let_go();
    }
}

// The press begins its loop as it is handed on, after the filter has seen it.
void hold_from(const MSG& press) {
    start_if_times_shown();
    if (!running) return;
    held_by = press.hwnd;
    seen_holding = false;
    wait_for_next_second();
}

bool is_mouse_message(UINT message) {
    return (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST) ||
           (message >= WM_NCMOUSEMOVE && message <= WM_NCXBUTTONDBLCLK);
}

// A message may still arrive from a timer that has been stopped. The sections' own writing can reach a loop of its own
// (the status line's hook), which must not show them again meanwhile. Without a scope, the timer serves only the loop
// that its filter saw, and the waker only a button still held: a message that reaches them elsewhere finds the program
// back in its own waits.
void second_turned(bool by_timer) {
    if (!running || showing) return;
    let_go_once_the_mouse_is();
    const bool in_loop = by_timer ? std::exchange(tick_in_loop, false) : held_by != nullptr;
    if (depth == 0 && !in_loop) return stop();
    {
        const ScopedValue within(showing, true);
        menu_sb_show_times();
        px_status_flush();
    }
    if (running) wait_for_next_second();
}

}  // namespace

StatusTimesGoOn::StatusTimesGoOn(LoopTakes takes) : mouse_only_(takes == LoopTakes::mouse_only) {
    if (mouse_only_ && mouse_only_depth++ == 0 && running) wait_for_next_second();
    if (depth++ > 0) return;
    menu_sb_times_added = start_if_times_shown;
    start_if_times_shown();
}

StatusTimesGoOn::~StatusTimesGoOn() {
    if (mouse_only_ && --mouse_only_depth == 0 && !held_by) stop_waker();
    if (--depth > 0) return;
    menu_sb_times_added = nullptr;
    stop();
}

bool mw_press_begins_mouse_only_loop(const MSG& press) {
    const auto hit = static_cast<int>(press.wParam);
    switch (press.message) {
        case WM_NCLBUTTONDOWN: return hit == HTCLOSE || hit == HTMINBUTTON || hit == HTMAXBUTTON || hit == HTHELP;
        case WM_NCRBUTTONDOWN: return hit == HTCAPTION || hit == HTSYSMENU;
        default: return false;
    }
}

void mw_status_times_see_loop_message(int filter_code, const MSG& message) {
    // The program's own codes are not the window system's loops.
    if (filter_code < 0 || filter_code >= MSGF_USER) return;
    // A loop that takes other messages than the mouse's follows no held button.
    if (held_by && !is_mouse_message(message.message)) let_go();
    if (mw_press_begins_mouse_only_loop(message)) hold_from(message);
    if (depth > 0) return;
    if (message.message == WM_TIMER && window && message.hwnd == window && message.wParam == times_timer) {
        tick_in_loop = running;
        return;
    }
    start_if_times_shown();
}

}  // namespace kov
