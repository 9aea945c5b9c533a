// The status line's clock and elapsed times while a loop of the window system's own holds the program.
#pragma once

#include <windows.h>

#include "runtime/non_copyable.h"

namespace kov {

// Until the scope ends, the clock and elapsed-time sections of the status line go on every second within the loops of
// the window system's own: a message box or dialog, a menu being tracked, a window being moved or sized, a scroll bar
// dragged, a caption button held down or a caption held by the right button, a wait for another program. The key
// reader, which keeps them otherwise, does not wait there. Only those sections are drawn; no other timer runs. A
// section of times added meanwhile goes on at once. Scopes may nest.
class [[nodiscard]] StatusTimesGoOn : NonCopyable {
public:
    // What the loop takes: a caption button held down, or a caption held by the right button, is followed by one that
    // takes the mouse's messages alone, and dispatches no timer; the times are then brought by a thread of their own.
    enum class LoopTakes { every_message, mouse_only };

    explicit StatusTimesGoOn(LoopTakes takes = LoopTakes::every_message);
    ~StatusTimesGoOn();

private:
    bool mouse_only_;
};

// Whether the window system follows the press in a loop that takes the mouse's messages alone, and so no timer's: a
// button of a caption held down, or a caption held with the right button.
bool mw_press_begins_mouse_only_loop(const MSG& press);

// Sees each message that a loop of the window system's own takes (`filter_code` is its message filter's code). A loop
// that no scope covers, such as one within another library's window, keeps the times going from its first message on,
// for as long as it takes their timer's messages itself. A press that such a loop hands on to a loop that takes the
// mouse's messages alone (a message box's close button held down) keeps them going there, for as long as the window
// that took the press holds the mouse.
void mw_status_times_see_loop_message(int filter_code, const MSG& message);

}  // namespace kov
