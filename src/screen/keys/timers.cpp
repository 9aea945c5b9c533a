#include "screen/keys/timers.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "fields/put.h"
#include "kpl/functions/dispatcher.h"
#include "objects/ids.h"
#include "objects/screen.h"
#include "runtime/memory.h"
#include "runtime/platform_hook.h"
#include "runtime/run_mode.h"
#include "screen/keys/key_reader.h"

namespace kov {
namespace {

constexpr int tenths_per_minute = 60 * tenths_per_second;
constexpr std::uint32_t milliseconds_per_tenth = 100;

// The argument of a timer function.
constexpr int timer_due = 0;
constexpr int timer_follow_up = 1;  // idle timer: a key ended the wait; periodic timer: one more interval had passed

constexpr int stop_timer = -1;  // a function's answer; any other but 0 is a key

// A running function is not called again by a wait inside it.
enum class TimerState { counting, running, stopped };

struct Countdown {
    bool run_out(int tenths) { return state == TimerState::counting && (remaining -= tenths) <= 0; }
    void restart(int tenths) {
        remaining = tenths;
        state = TimerState::counting;
    }

    int remaining = 0;
    TimerState state = TimerState::stopped;
};

struct Timer {
    installed_function_rec row;
    TimerKind kind;
    int reload;
    Countdown countdown;
    bool fired = false;
    bool removed = false;
};

struct WidgetTimeout {
    ScreenHandle screen;
    ObjectId field;
    int element_index;
    int reload;
    int remaining;
};

struct Alarm {
    void (*action)();
    int remaining;
};

// Shared, because a function may change the list while it is being walked.
using TimerList = std::vector<std::shared_ptr<Timer>>;
TimerList& timers() { return immortal<TimerList>(); }
std::vector<WidgetTimeout>& widget_timeouts() { return immortal<std::vector<WidgetTimeout>>(); }

Countdown keyboard_timeout;
std::optional<Alarm> alarm;
std::optional<std::uint32_t> last_tick;

int interval_of(const installed_function_rec& row) {
    switch (row.name ? row.name[0] : '\0') {
        case 'm': return row.interval * tenths_per_minute;
        case 's': return row.interval * tenths_per_second;
        default: return row.interval;
    }
}

bool same_row(const installed_function_rec& one, const installed_function_rec& other) {
    return one.name == other.name && one.function == other.function && one.language == other.language &&
           one.flags == other.flags && one.interval == other.interval;
}

template <typename Visit>
void for_each_timer(TimerKind kind, Visit visit) {
    for (const std::shared_ptr<Timer>& timer : TimerList(timers())) {
        if (timer->kind == kind && !timer->removed) visit(*timer);
    }
}

int call_timer(Timer& timer, int argument) {
    const TimerState state = std::exchange(timer.countdown.state, TimerState::running);
    const HookKind kind = timer.kind == TimerKind::idle ? HookKind::idle_timer : HookKind::periodic_timer;
    const int answer = kpl_call_hook_function(HookFunction(timer.row), HookCall::simple(kind, argument));
    timer.countdown.state = state;
    return answer;
}

void act_on_answer(int answer, Countdown& countdown) {
    if (answer == stop_timer) {
        countdown.state = TimerState::stopped;
    } else if (answer != 0) {
        sm_ungetkey(answer);
    }
}

// Whole tenths since the last reading. The remainder is kept, and the difference is right across a wrap of the clock.
int read_clock() {
    const std::uint32_t now = rt_tick_count();
    const std::uint32_t tenths = (now - last_tick.value_or(now)) / milliseconds_per_tenth;
    last_tick = last_tick.value_or(now) + tenths * milliseconds_per_tenth;
    return static_cast<int>(tenths);
}

void catch_up(Timer& timer) {
    int answer = 0;
    for (int argument = timer_due; timer.countdown.run_out(0); argument = timer_follow_up) {
        timer.countdown.remaining += timer.reload;
        if (answer == 0 && !timer.removed) answer = call_timer(timer, argument);
    }
}

void update_periodic_timers() {
    const int elapsed = read_clock();
    for_each_timer(TimerKind::periodic, [elapsed](Timer& timer) {
        if (timer.countdown.state != TimerState::stopped) timer.countdown.remaining -= elapsed;
    });
    for_each_timer(TimerKind::periodic, catch_up);
}

void restart_keyboard_timeout() {
    const installed_function_rec* hook = single_hook(HookKind::key_timeout);
    keyboard_timeout = {};
    if (hook && hook->interval > 0) keyboard_timeout.restart(hook->interval);
}

void elapse_keyboard_timeout(int tenths) {
    if (!keyboard_timeout.run_out(tenths)) return;
    keyboard_timeout.state = TimerState::running;
    const int answer = run_single_hook(HookCall::simple(HookKind::key_timeout)).value_or(0);
    restart_keyboard_timeout();
    act_on_answer(answer, keyboard_timeout);
}

void elapse_idle_timer(Timer& timer, int tenths) {
    if (!timer.countdown.run_out(tenths)) return;
    const int answer = call_timer(timer, timer_due);
    timer.fired = true;
    timer.countdown.restart(timer.reload);
    act_on_answer(answer, timer.countdown);
}

void clear_widget(const WidgetTimeout& timeout) {
    const auto* field = object_cast<field_rec>(obj_from_id(timeout.field));
    if (field && timeout.element_index < field->element_count()) {
        fld_put_ref(ref_from_element(field->elements[timeout.element_index]), "");
    }
}

void elapse_widget_timeouts(int tenths) {
    std::erase_if(widget_timeouts(), [](const WidgetTimeout& timeout) { return !obj_from_id(timeout.field); });
    std::vector<WidgetTimeout> due;
    for (WidgetTimeout& timeout : widget_timeouts()) {
        if ((timeout.remaining -= tenths) > 0) continue;
        timeout.remaining = timeout.reload;
        due.push_back(timeout);
    }
    std::ranges::for_each(due, clear_widget);
}

void elapse_alarm(int tenths) {
    if (alarm && (alarm->remaining -= tenths) <= 0) std::exchange(alarm, std::nullopt)->action();
}

const element_rec* find_element(ScreenHandle handle, int field_number) {
    const screen_rec* screen = find_screen(handle);
    return screen ? screen->element(field_number) : nullptr;
}

void remove_widget_timeout(const element_rec& element) {
    const ObjectId field = obj_id_of(*element.field);
    std::erase_if(widget_timeouts(), [&](const WidgetTimeout& timeout) {
        return timeout.field == field && timeout.element_index == element.index();
    });
}

}  // namespace

void key_timers_install(std::span<const installed_function_rec> rows, TimerKind kind) {
    // A timer that runs below may install again, which would free `rows`.
    const std::vector<installed_function_rec> wanted(rows.begin(), rows.end());
    if (kind == TimerKind::periodic) update_periodic_timers();

    for_each_timer(kind, [](Timer& timer) { timer.removed = true; });
    for (const installed_function_rec& row : wanted) {
        if (row.interval == 0) continue;
        const auto known = std::ranges::find_if(
            timers(), [&](const auto& timer) { return timer->kind == kind && same_row(timer->row, row); });
        if (known != timers().end()) {
            (*known)->removed = false;
        } else {
            const int reload = interval_of(row);
            timers().insert(timers().begin(),
                            std::make_shared<Timer>(Timer{row, kind, reload, {reload, TimerState::counting}}));
        }
    }
    std::erase_if(timers(), [](const auto& timer) { return timer->removed; });
}

void key_set_widget_timeout(int screen_handle, int field_number, int seconds) {
    const element_rec* element = find_element(screen_handle, field_number);
    if (!element) return;
    remove_widget_timeout(*element);
    if (seconds <= 0) return;
    const int tenths = std::min(seconds, INT_MAX / tenths_per_second) * tenths_per_second;
    widget_timeouts().push_back({screen_handle, obj_id_of(*element->field), element->index(), tenths, tenths});
}

void key_remove_widget_timeouts(int screen_handle, int field_number) {
    if (field_number == 0) {
        std::erase_if(widget_timeouts(), [&](const WidgetTimeout& timeout) { return timeout.screen == screen_handle; });
    } else if (const element_rec* element = find_element(screen_handle, field_number)) {
        remove_widget_timeout(*element);
    }
}

void key_set_alarm(int tenths, void (*action)()) {
    alarm = action ? std::optional(Alarm{action, tenths}) : std::nullopt;
}

void key_timers_begin_wait() {
    if (keyboard_timeout.state != TimerState::running) restart_keyboard_timeout();
    for (const std::shared_ptr<Timer>& timer : timers()) {
        Countdown& countdown = timer->countdown;
        if (countdown.state == TimerState::running) continue;
        timer->fired = false;
        if (!rt_busy_flags.empty()) {
            countdown.state = TimerState::stopped;
        } else {
            countdown.restart(timer->kind == TimerKind::idle ? timer->reload : countdown.remaining);
        }
    }
}

int key_timers_next_slice(int limit) {
    update_periodic_timers();

    int slice = limit;
    const auto shorten = [&slice](int remaining) {
        if (slice == wait_forever || remaining < slice) slice = std::max(remaining, 1);
    };
    if (keyboard_timeout.state == TimerState::counting) shorten(keyboard_timeout.remaining);
    for (const std::shared_ptr<Timer>& timer : timers()) {
        if (timer->countdown.state == TimerState::counting) shorten(timer->countdown.remaining);
    }
    for (const WidgetTimeout& timeout : widget_timeouts()) shorten(timeout.remaining);
    if (alarm) shorten(alarm->remaining);
    return slice;
}

void key_timers_elapse(int tenths) {
    elapse_alarm(tenths);
    elapse_keyboard_timeout(tenths);
    for_each_timer(TimerKind::idle, [tenths](Timer& timer) { elapse_idle_timer(timer, tenths); });
    update_periodic_timers();
    elapse_widget_timeouts(tenths);
}

void key_timers_key_arrived() {
    for_each_timer(TimerKind::idle, [](Timer& timer) {
        if (timer.countdown.state != TimerState::running && std::exchange(timer.fired, false)) {
            call_timer(timer, timer_follow_up);
        }
    });
}

void key_timers_clear() {
    for (const std::shared_ptr<Timer>& timer : timers()) timer->removed = true;
    timers().clear();
    widget_timeouts().clear();
    keyboard_timeout = {};
    alarm.reset();
    last_tick.reset();
}

}  // namespace kov
