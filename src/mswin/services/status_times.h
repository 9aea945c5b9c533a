// The status line's clock and elapsed times while a loop of the window system's own holds the program.
#pragma once

#include "runtime/non_copyable.h"

namespace kov {

// Until the scope ends, the clock and elapsed-time sections of the status line go on every second within the
// loops that dispatch the window system's timers: a message box or dialog, a menu being tracked, a window being moved
// or sized, a wait for another program. The key reader, which keeps them otherwise, does not wait there. Only those
// sections are drawn; no other timer runs. Scopes may nest.
class [[nodiscard]] StatusTimesGoOn : NonCopyable {
public:
    StatusTimesGoOn();
    ~StatusTimesGoOn();
};

}  // namespace kov
