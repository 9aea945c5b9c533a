#include "mswin/services/run_program.h"

#include "mswin/context.h"
#include "mswin/input/message_loop.h"
#include "mswin/input/mouse.h"
#include "mswin/services/status_times.h"
#include "runtime/scope_guard.h"
#include "screen/windows/screen_hold.h"

namespace kov {
namespace {

// Messages are taken in meanwhile, but the code that waits goes on with its screens once the program has ended: the
// wait holds them, as a dialog does.
int wait_for_exit(HANDLE process) {
    const ScreenHold hold;
    const StatusTimesGoOn times;
    do {
        mw_drain_messages(false);
    } while (MsgWaitForMultipleObjects(1, &process, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1);
    DWORD code = 0;
    return GetExitCodeProcess(process, &code) ? static_cast<int>(code) : -1;
}

// What the program answered, or why it could not be started.
struct Ran {
    int code = -1;
    DWORD failure = ERROR_SUCCESS;
};

Ran run(std::string& command_line, bool hidden) {
    STARTUPINFOA startup{};
    GetStartupInfoA(&startup);
    startup.hStdInput = startup.hStdOutput = startup.hStdError = INVALID_HANDLE_VALUE;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = hidden ? SW_HIDE : SW_SHOWNORMAL;

    PROCESS_INFORMATION started{};
    if (!CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started)) {
        const DWORD failure = GetLastError();
        return {.failure = failure != ERROR_SUCCESS ? failure : ERROR_FILE_NOT_FOUND};
    }
    CloseHandle(started.hThread);
    const ScopeExit close([&] { CloseHandle(started.hProcess); });
    return {.code = wait_for_exit(started.hProcess)};
}

}  // namespace

int mw_run_program(std::string command_line, bool hidden) {
    HWND window = GetActiveWindow();
    if (!window) window = GetLastActivePopup(mw_context().frame_wnd);
    const bool was_enabled = IsWindowEnabled(window) != 0;
    if (was_enabled) EnableWindow(window, FALSE);

    const Ran ran = run(command_line, hidden);

    if (was_enabled) {
        EnableWindow(window, TRUE);
        SetForegroundWindow(window);
    }
    mw_mouse_check_release();
    // The caller tells a program that answered -1 from one that never started by this alone.
    SetLastError(ran.failure);
    return ran.code;
}

}  // namespace kov
