#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/called_from.h"
#include "support/windows/picture.h"

namespace kov::test {

// Starts a process as CreateProcessA does, inheriting handles when asked. On a busy machine Wine sometimes fails to
// start a program with an internal error, and starts it when asked again; so that error is asked again, as long as a
// wait lasts. Gives 0, or the error that ended the attempts.
DWORD start_process(std::string& command_line, bool inherit_handles, DWORD flags, const std::string& directory,
                    PROCESS_INFORMATION& process);

// Runs a program of the host's under Wine, such as the display's key sender, and returns once it has ended: the first
// word is its path on the host, each further one an argument as it is. Wine starts a host's program apart from its own
// processes, with no handle to wait on, so the host's shell runs it and marks its end with a file, which this waits
// for. A failure when it cannot be started or has not ended within wait_until's time.
[[nodiscard]] ::testing::AssertionResult run_on_host(const std::vector<std::string>& words);
// The host's path of a file or folder that Wine shows by `windows_path`, for a host's program; empty outside Wine.
std::string host_path(const std::string& windows_path);
// The reverse: the name by which Wine shows a host's file or folder to a program, with its drive, or as \\?\unix\...
// where no drive shows it; empty outside Wine.
std::string windows_name(const std::string& host_path);

// A program started from the host's shell in the host's folder `folder`, its file given by its host path, as a user
// starts it there from a terminal. Under Wine its current folder is then that folder, by its host name \\?\unix\...
// where no drive shows it; a program that another Windows program starts in such a folder is given none (Wine starts
// it in the Windows folder).
struct FromHost {
    std::string folder;
    std::string program;
    std::vector<std::string> arguments;
};

// Another program, run on the test's desktop with the test's environment. It is ended with the object.
class Program {
public:
    // An empty directory means the current one.
    explicit Program(std::string command_line, const std::string& directory = {});
    // The host starts no process of Wine's that this one could be handed: the program is the one process of its file's
    // name that comes, which was not running before. A failure when none comes within wait_until's time.
    explicit Program(const FromHost& start);
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;
    ~Program();

    // Its visible top-level window of that class (empty: of any); null when it has none.
    HWND window(std::string_view class_name = {}) const;
    // The same, once there is one.
    HWND wait_for_window(std::string_view class_name = {}) const;
    // The window that has its keyboard focus.
    HWND focus() const;
    // The caret's rectangle in the client area of its window; empty without one.
    RECT caret() const;

    HANDLE process() const { return process_.hProcess; }
    // Nothing while it runs.
    std::optional<DWORD> exit_code() const;
    std::optional<DWORD> wait_for_exit() const;
    // "running", "not started", or how it ended, for a failure's message: Wine ends a program whose DLL it cannot
    // load with 0xC0000135.
    std::string state() const;

    // Success once its thread has nothing left to do, as the thread itself tells through a hook that it loads: every
    // message sent or posted to it handled, its input read, every window of it painted, and a turn of its loop gone
    // by with nothing to take, so that what it does as it goes idle is done too; what it painted is then on its way
    // to the display. Messages that it posts to itself meanwhile, or a timer's, are handled first. A loop that takes
    // messages for as long as any come, as a screen manager's update of the display does before its work goes on,
    // takes the hook's own too, and may go round as the program's does: so the thread must also be found waiting for
    // input twice in a row, in the same place, with no message but a timer's taken between; it is held for a moment at
    // each look. It waits in one of the window system's waits for a message, in a menu's or a move's loop, or within a
    // call of the window system that follows a held mouse button in a loop of its own while it holds the mouse: a drag
    // of a scroll bar, a press on a button of a frame's caption, the wait for a press to become a drag. Some of those
    // take no message but the mouse's, and never hand the hook its question: found waiting so, the thread is at rest.
    // A thread that holds the mouse and waits in such a call for another thread's answer counts as resting too. It
    // holds for what the program has been given by the time it is called: for the state that input leads to, first
    // wait until the program shows that state. A failure says why it did not come within wait_until's time.
    [[nodiscard]] ::testing::AssertionResult comes_to_rest() const;

private:
    // Where its thread stood when it was held for a moment, whether it waits for input there, and how many messages
    // other than timers' it had taken.
    struct Look {
        bool waiting = false;
        // In one of the window system's loops that follow a held mouse button, which wait for input within a call.
        bool following_held_button = false;
        DWORD64 place = 0;  // of its next instruction
        DWORD64 stack = 0;
        LONG taken = 0;
        bool operator==(const Look&) const = default;
    };
    Look look() const;

    PROCESS_INFORMATION process_{};
    // Set at the first comes_to_rest().
    mutable HHOOK quiet_hook_ = nullptr;
    mutable HANDLE quiet_event_ = nullptr;
    mutable HANDLE taken_memory_ = nullptr;
    mutable const volatile LONG* taken_ = nullptr;
};

// Holds the thread of a window's program while it lives: input typed meanwhile waits in that thread's queue, stamped
// with the time it was typed, and is read once the object has gone. Nothing may ask that window anything meanwhile
// (its text, a message sent to it): the question would wait for the thread.
class HeldThread {
public:
    explicit HeldThread(HWND window);
    HeldThread(const HeldThread&) = delete;
    HeldThread& operator=(const HeldThread&) = delete;
    ~HeldThread();
    explicit operator bool() const { return thread_ != nullptr; }

private:
    HANDLE thread_;
};

// Waits until the window is held from the display (its style lacks WS_VISIBLE, as a frame's does while it draws
// nothing, which hides it from the window system's looks for the window under the mouse), and while its program's
// thread is held there, as a loaded machine could hold it, clicks the middle of its client area. Whether it clicked
// within wait_until's time.
[[nodiscard]] bool clicked_while_held_from_display(HWND window);

// A caption button held down by the left button is followed by the window system's loop, which knows the pointer only
// by the moves that it takes: let go, the button acts if the last one was over it. Under Wine the desktop tells late of
// the pointer over the button still as a move away begins, and the Wine server can fold the next move into that one
// while the loop has it half taken: that move is lost, the pointer away all the same. What the button shows tells
// where the loop knows the pointer: held while over it, as before the press once away.
class HeldButtonLook {
public:
    // Taken before the press, at a point on the screen within the button.
    explicit HeldButtonLook(POINT on_button);
    // Moves the pointer off the button held down, to the middle of the window, until the loop has taken a move away:
    // the button shows as it did before the press. While it does not, the pointer moves on a point further, a few
    // times at most. A failure says that the button still shows held.
    void leave(const Program& program, HWND window, CalledFrom = {}) const;

private:
    RECT corner_;
    Picture up_;
};

}  // namespace kov::test
