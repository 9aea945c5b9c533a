// What happens while the key reader waits: timer functions, the keyboard timeout hook and widget timeouts.
#pragma once

#include <span>

#include <kov/install.h>

namespace kov {

enum class TimerKind {
    idle,      // counts the time since the last key
    periodic,  // goes by the clock
};

// Makes `rows` the timers of that kind. A row that was there before keeps its countdown. Safe inside a timer.
void key_timers_install(std::span<const installed_function_rec> rows, TimerKind kind);

// Clears the element of that field number each time the reader has waited for `seconds`.
void key_set_widget_timeout(int screen_handle, int field_number, int seconds);
// Field number 0 removes every timeout of the screen.
void key_remove_widget_timeouts(int screen_handle, int field_number);

// Runs `action` once, after the reader has waited that long. There is one alarm; null cancels it.
void key_set_alarm(int tenths, void (*action)());

// The rest serves the key reader. Times are tenths of a second.

inline constexpr int wait_forever = -1;
inline constexpr int tenths_per_second = 10;

// A wait begins: the countdowns that measure idleness start again.
void key_timers_begin_wait();
// How long the reader may wait, up to `limit` (or wait_forever), before a timer is due.
int key_timers_next_slice(int limit);
// The reader waited for `tenths` in vain. A timer that is due runs, and may push a key back.
void key_timers_elapse(int tenths);
// A key ended the wait: the idle timers that fired during it are told.
void key_timers_key_arrived();
void key_timers_clear();

}  // namespace kov
