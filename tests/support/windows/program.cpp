#include "support/windows/program.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

#include "support/windows/desktop.h"

namespace kov::test {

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
