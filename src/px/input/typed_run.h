// A typed run is the keys of a paste or an edit command. They must all go to the field where the run began.
#pragma once

namespace kov {

// While a window is being selected for the user, the window system's own reports of it are ignored.
inline bool px_selecting_window = false;

bool px_in_typed_run();
// A run rings the bell once, however many of its keys are refused or dropped: false after the first time.
bool px_typed_run_lets_bell_ring();
// Also restores the typing mode that the run changed.
void px_end_typed_run();

// Acts on the packets at the head of the queue that only change state. True when a key is ready behind them.
bool px_absorb_state_packets();

// The key, or 0 when it only moved to the next occurrence or the cursor has left the run's field.
int px_typed_run_check(int key);
// The field is full: drops the keys up to the next occurrence's. False when no run is open.
bool px_typed_run_skip();

}  // namespace kov
