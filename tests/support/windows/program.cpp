#include "support/windows/program.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iomanip>
#include <sstream>

#include "support/windows/desktop.h"
#include "support/windows/quiet_hook.h"

namespace kov::test {
namespace {

// The hook's library, loaded into the tests once and for good, as the window system loads it into each program
// whose thread takes the hook.
HMODULE quiet_hook_library() {
    static const HMODULE library = LoadLibraryA("Z:" KOV_QUIET_HOOK_LIBRARY);
    return library;
}

HOOKPROC quiet_hook_procedure() {
    const HMODULE library = quiet_hook_library();
    // Through a pointer to a function of no arguments, as that of a procedure whose type the library alone knows.
    using AnyProcedure = void (*)();
    return library ? reinterpret_cast<HOOKPROC>(
                         reinterpret_cast<AnyProcedure>(GetProcAddress(library, QUIET_HOOK_PROCEDURE)))
                   : nullptr;
}

std::string quiet_event_name(DWORD thread) {
    char name[64];
    std::snprintf(name, sizeof name, QUIET_EVENT_FORMAT, static_cast<unsigned long>(thread));
    return name;
}

}  // namespace

DWORD start_process(std::string& command_line, bool inherit_handles, DWORD flags, const std::string& directory,
                    PROCESS_INFORMATION& process) {
    STARTUPINFOA startup{.cb = sizeof startup};
    DWORD error = 0;
    const bool ended = wait_until([&] {
        error = CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, inherit_handles, flags, nullptr,
                               directory.empty() ? nullptr : directory.c_str(), &startup, &process)
                    ? 0
                    : GetLastError();
        return error != ERROR_INTERNAL_ERROR;
    });
    return ended ? error : ERROR_INTERNAL_ERROR;
}

Program::Program(std::string command_line, const std::string& directory) {
    if (const DWORD error = start_process(command_line, true, 0, directory, process_)) {
        ADD_FAILURE() << "cannot start " << command_line << ": error " << error;
    }
}

Program::~Program() {
    if (quiet_hook_) UnhookWindowsHookEx(quiet_hook_);
    if (quiet_event_) CloseHandle(quiet_event_);
    if (!process_.hProcess) return;
    TerminateProcess(process_.hProcess, EXIT_FAILURE);
    WaitForSingleObject(process_.hProcess, INFINITE);
    CloseHandle(process_.hThread);
    CloseHandle(process_.hProcess);
}

HWND Program::window(std::string_view class_name) const {
    for (const HWND window : child_windows(nullptr, class_name)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == process_.dwProcessId) return window;
    }
    return nullptr;
}

HWND Program::wait_for_window(std::string_view class_name) const {
    return wait_until([&] { return window(class_name) || exit_code(); }) ? window(class_name) : nullptr;
}

HWND Program::focus() const {
    GUITHREADINFO info{.cbSize = sizeof info};
    return GetGUIThreadInfo(process_.dwThreadId, &info) ? info.hwndFocus : nullptr;
}

RECT Program::caret() const {
    GUITHREADINFO info{.cbSize = sizeof info};
    return GetGUIThreadInfo(process_.dwThreadId, &info) && info.hwndCaret ? info.rcCaret : RECT{};
}

std::optional<DWORD> Program::exit_code() const {
    DWORD code = EXIT_FAILURE;
    if (process_.hProcess && GetExitCodeProcess(process_.hProcess, &code) && code == STILL_ACTIVE) return std::nullopt;
    return code;
}

std::optional<DWORD> Program::wait_for_exit() const {
    return wait_until([&] { return exit_code().has_value(); }) ? exit_code() : std::nullopt;
}

std::string Program::state() const {
    if (!process_.hProcess) return "not started";
    const std::optional<DWORD> code = exit_code();
    if (!code) return "running";
    std::ostringstream text;
    text << "ended with 0x" << std::hex << std::uppercase << std::setfill('0') << std::setw(8) << *code;
    return text.str();
}

::testing::AssertionResult Program::comes_to_rest() const {
    const auto failure = [&](std::string_view why) {
        return ::testing::AssertionFailure() << why << "; it is " << state();
    };
    if (!quiet_hook_) {
        // A thread has the queue that the hook and the question need once it has waited for input.
        if (WaitForInputIdle(process_.hProcess, patience_ms) != 0)
            return failure("it did not come to wait for input in " + std::to_string(patience_ms / 1000) + " s");
        const HOOKPROC procedure = quiet_hook_procedure();
        if (!procedure) return failure("the hook that asks it whether it is quiet cannot be loaded");
        if (!quiet_event_)
            quiet_event_ = CreateEventA(nullptr, FALSE, FALSE, quiet_event_name(process_.dwThreadId).c_str());
        quiet_hook_ = quiet_event_
                          ? SetWindowsHookExA(WH_GETMESSAGE, procedure, quiet_hook_library(), process_.dwThreadId)
                          : nullptr;
        if (!quiet_hook_)
            return failure("the hook that asks it whether it is quiet cannot be set: error " +
                           std::to_string(GetLastError()));
    }
    static const UINT question = RegisterWindowMessageA(QUIET_QUESTION);
    ResetEvent(quiet_event_);  // an answer that came after an earlier wait had given up
    if (!PostThreadMessageA(process_.dwThreadId, question, 0, 0))
        return failure("it cannot be asked whether it is quiet: error " + std::to_string(GetLastError()));
    const bool answered =
        wait_until([&] { return WaitForSingleObject(quiet_event_, 0) == WAIT_OBJECT_0 || exit_code(); });
    if (answered && !exit_code()) return ::testing::AssertionSuccess();
    return failure(exit_code() ? "it ended before it was quiet"
                               : "it was not quiet in " + std::to_string(patience_ms / 1000) + " s");
}

HeldThread::HeldThread(HWND window)
    : thread_(OpenThread(THREAD_SUSPEND_RESUME, FALSE, GetWindowThreadProcessId(window, nullptr))) {
    if (thread_ && SuspendThread(thread_) == static_cast<DWORD>(-1)) {
        CloseHandle(thread_);
        thread_ = nullptr;
    }
}

HeldThread::~HeldThread() {
    if (!thread_) return;
    ResumeThread(thread_);
    CloseHandle(thread_);
}

}  // namespace kov::test
