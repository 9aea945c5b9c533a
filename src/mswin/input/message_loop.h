// The run-time has no message loop of its own: messages are pumped when the interface waits for input.
#pragma once

#include <kov/mswin.h>

namespace kov {

// Processes the pending messages and, with `wait`, at least one. True when there were any. Once quitting has been
// asked for, it ends the process instead of returning.
bool mw_drain_messages(bool wait);

// A second filter, after the application's, for a hosted control while it has the focus. Null removes it.
void mw_control_msg_filter_set(sm_mw_message_filter filter, void* user_data);

}  // namespace kov
