#pragma once

#include "runtime/qz/stream.h"
#include "screen/windows/window_open.h"

namespace kov {

// Why a screen could not be opened.
enum ScreenOpenError : int {
    screen_damaged = -1,
    screen_not_found = -2,
    screen_window_closed = -3,  // reading failed after a window had been made for it
    screen_too_big = -4,
    screen_no_memory = -5,
    screen_wrong_variant = -6,  // reported as lack of memory, and answered as screen_no_memory
    screen_bad_version = -7,
    screen_refused = -8,
};

// Reads a screen under the open name, puts it on the window stack and, unless that is deferred, enters it. Answers 0,
// or a ScreenOpenError that has been reported; no part of the screen is then left. The window-open options are cleared.
int scr_read_screen_file(Stream stream, OpenPlace place);

// What the open under way answers when memory cuts it short: the reader, and the reopening of a kept screen, set it as
// the failure leaves them, to screen_window_closed once a window had been made for the screen, else to
// screen_no_memory. The exports that open screens answer it.
inline int scr_open_ran_out_answer = screen_no_memory;

// Shows the message for an error, with the open name, and answers the code that the caller is to pass on.
int scr_open_error_report(int error);

}  // namespace kov
