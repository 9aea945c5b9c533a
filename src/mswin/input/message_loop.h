// The run-time has no message loop of its own: messages are pumped when the interface waits for input.
#pragma once

#include <kov/mswin.h>

namespace kov {

// Processes the pending messages and, with `wait`, at least one. True when there were any. Once quitting has been
// asked for, it ends the process instead of returning.
bool mw_drain_messages(bool wait);
// As mw_drain_messages without waiting, but keys typed wait in their order, and the input behind them, for whatever
// reads keys next: a dialog of the system's that is about to open gets them as from the window system's queue.
bool mw_drain_messages_leaving_keys();
// The frame and the screens' windows call this for every message they take. One from outside the program's own work
// (sent from another thread, or handed over by the window system as the activations of a switch between programs are)
// ends the waiting drain under way, or the next one if it was taken since the last returned, as a posted one does.
void mw_window_took_message();

// What the control filter answers for a message.
enum class ControlFilterAnswer : int {
    not_taken = 0,  // the message goes its usual way
    consumed = 1,
    dispatch = 2,  // the control wants it as it is: the pump translates and dispatches it without the key tables
};

// A second filter, after the application's, for a hosted control while it has the focus. Null removes it. The Alt
// and Esc keys, Alt+F4 and function keys bound to control strings are never offered to it.
void mw_control_msg_filter_set(sm_mw_message_filter filter, void* user_data);

}  // namespace kov
