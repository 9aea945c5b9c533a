// The one timer by which a wait for input ends.
#pragma once

namespace kov {

// Starts it, for tenths of a second, or stops it for 0. px_no_object for a negative time; px_cannot_create while it
// runs already.
int mw_timer_set(int tenths);
bool mw_timer_running();

}  // namespace kov
