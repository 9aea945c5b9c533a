#include "support/windows/program.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <iomanip>
#include <memory>
#include <set>
#include <sstream>
#include <string_view>
#include <utility>
#include <vector>

#include "runtime/quoted_word.h"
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

std::string named_for(const char* format, DWORD thread) {
    char name[64];
    std::snprintf(name, sizeof name, format, static_cast<unsigned long>(thread));
    return name;
}

// The entries of the window system's calls of those names, in its library, which lies at the same place in every
// process; none where the system has no such library.
std::vector<DWORD64> window_system_entries(std::initializer_list<const char*> calls) {
    std::vector<DWORD64> found;
    if (const HMODULE system = GetModuleHandleA("win32u.dll")) {
        for (const char* call : calls) {
            if (const FARPROC entry = GetProcAddress(system, call)) found.push_back(reinterpret_cast<DWORD64>(entry));
        }
    }
    return found;
}

// A thread that stops within one of these calls, held in the kernel, stands within the few bytes of its entry.
bool within_entry_of(const std::vector<DWORD64>& entries, DWORD64 address) {
    constexpr DWORD64 entry_bytes = 32;
    return std::ranges::any_of(entries,
                               [&](DWORD64 entry) { return address >= entry && address < entry + entry_bytes; });
}

// Whether a thread stopped at `address` waits for a message in one of the window system's waits. Where the system has
// no library of its calls, every thread counts as waiting, and the hook alone tells.
bool waits_for_message_at(DWORD64 address) {
    static const std::vector<DWORD64> entries =
        window_system_entries({"NtUserGetMessage", "NtUserMsgWaitForMultipleObjectsEx", "NtUserWaitMessage"});
    return entries.empty() || within_entry_of(entries, address);
}

// Whether a thread stopped at `address`, with the mouse held for one of its windows, is within a call in which the
// window system follows a held button in a loop of its own: DefWindowProc's and a scroll-bar control's, for a press
// on a scroll bar or on a button of a frame's caption, and the wait for a press to become a drag. Such a loop waits
// for input inside the call, and some take no message but the mouse's, so the hook is not asked there.
bool follows_held_button_at(DWORD64 address) {
    static const std::vector<DWORD64> entries = window_system_entries({"NtUserMessageCall", "NtUserDragDetect"});
    return within_entry_of(entries, address);
}

// What the window system tells of a thread's input, such as a loop of its own that it is in.
GUITHREADINFO input_of(DWORD thread) {
    GUITHREADINFO info{.cbSize = sizeof info};
    return GetGUIThreadInfo(thread, &info) ? info : GUITHREADINFO{};
}

// A thread in a menu's loop or a window's move, which the window system names, waits for input there.
bool in_named_loop(const GUITHREADINFO& input) {
    constexpr DWORD loops = GUI_INMENUMODE | GUI_INMOVESIZE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE;
    return (input.flags & loops) != 0;
}

// A word of a command line as a program splits its line into arguments: quoted, with a backslash before each quote
// within it and each backslash doubled that would stand before a quote.
std::string command_word(std::string_view word) { return quoted_word(word, {.quote = '"'}); }

// Wine's names of a file on both sides: its own for a host's path, and the host's for a Windows path.
std::string windows_name_of(const std::string& host_path) {
    using ToWindows = WCHAR*(CDECL*)(const char*);
    const auto to_windows = reinterpret_cast<ToWindows>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
    WCHAR* const name = to_windows ? to_windows(host_path.c_str()) : nullptr;
    if (!name) return {};
    char narrow[MAX_PATH * 4];
    const int length = WideCharToMultiByte(CP_UTF8, 0, name, -1, narrow, sizeof narrow, nullptr, nullptr);
    HeapFree(GetProcessHeap(), 0, name);
    return length > 0 ? std::string(narrow) : std::string();
}

std::string host_path_of(const std::string& windows_path) {
    using ToHost = char*(CDECL*)(const WCHAR*);
    const auto to_host = reinterpret_cast<ToHost>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
    WCHAR wide[MAX_PATH];
    if (!to_host || !MultiByteToWideChar(CP_ACP, 0, windows_path.c_str(), -1, wide, MAX_PATH)) return {};
    char* const name = to_host(wide);
    if (!name) return {};
    std::string path(name);
    HeapFree(GetProcessHeap(), 0, name);
    return path;
}

// A folder of the process's own in which the host's programs mark their ends, each under a number of its own; it is
// removed with what is left in it as the process ends.
class EndMarks {
public:
    EndMarks() : folder_(windows_folder() + "\\kov-ends-" + std::to_string(GetCurrentProcessId())) {
        CreateDirectoryA(folder_.c_str(), nullptr);
        host_folder_ = host_path_of(folder_);
    }
    EndMarks(const EndMarks&) = delete;
    EndMarks& operator=(const EndMarks&) = delete;
    ~EndMarks() {
        WIN32_FIND_DATAA found;
        const HANDLE search = FindFirstFileA((folder_ + "\\*").c_str(), &found);
        for (BOOL more = search != INVALID_HANDLE_VALUE; more; more = FindNextFileA(search, &found))
            DeleteFileA((folder_ + "\\" + found.cFileName).c_str());
        if (search != INVALID_HANDLE_VALUE) FindClose(search);
        RemoveDirectoryA(folder_.c_str());
    }

    const std::string& folder() const { return folder_; }
    bool usable() const { return !host_folder_.empty(); }
    // The next mark's name, on the host and here.
    std::pair<std::string, std::string> next() {
        const std::string name = std::to_string(++marks_);
        return {host_folder_ + "/" + name, folder_ + "\\" + name};
    }

private:
    // The system's own temporary folder, which a test that names a temporary folder of its own leaves alone.
    static std::string windows_folder() {
        char windows[MAX_PATH];
        const UINT length = GetWindowsDirectoryA(windows, MAX_PATH);
        return std::string(windows, length) + "\\Temp";
    }

    std::string folder_;
    std::string host_folder_;
    int marks_ = 0;
};

bool exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// The processes that run a program file of that name.
std::set<DWORD> processes_of(const std::string& file) {
    std::set<DWORD> found;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32 entry{.dwSize = sizeof entry};
    for (BOOL more = Process32First(snapshot, &entry); more; more = Process32Next(snapshot, &entry)) {
        if (lstrcmpiA(entry.szExeFile, file.c_str()) == 0) found.insert(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return found;
}

// The first thread of a process, the one that it started with; 0 when it has none.
DWORD first_thread_of(DWORD process) {
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return 0;
    THREADENTRY32 entry{.dwSize = sizeof entry};
    DWORD first = 0;
    for (BOOL more = Thread32First(snapshot, &entry); more && !first; more = Thread32Next(snapshot, &entry)) {
        if (entry.th32OwnerProcessID == process) first = entry.th32ThreadID;
    }
    CloseHandle(snapshot);
    return first;
}

}  // namespace

std::string host_path(const std::string& windows_path) { return host_path_of(windows_path); }

std::string windows_name(const std::string& host_path) { return windows_name_of(host_path); }

::testing::AssertionResult run_on_host(const std::vector<std::string>& words) {
    static EndMarks marks;
    static const std::string shell = windows_name_of("/bin/sh");
    if (words.empty() || shell.empty() || !marks.usable())
        return ::testing::AssertionFailure() << "no host's program can be run here";
    const auto [host_mark, mark] = marks.next();
    // The shell's script runs the words and then makes the mark, whose name it is given as its own.
    std::string line = command_word(shell) + " -c " + command_word("\"$@\"; : >\"$0\"") + " " + command_word(host_mark);
    for (const std::string& word : words) line += " " + command_word(word);
    const HANDLE change = FindFirstChangeNotificationA(marks.folder().c_str(), FALSE, FILE_NOTIFY_CHANGE_FILE_NAME);
    const std::unique_ptr<void, decltype(&FindCloseChangeNotification)> watch(
        change == INVALID_HANDLE_VALUE ? nullptr : change, FindCloseChangeNotification);
    PROCESS_INFORMATION process{};
    if (const DWORD error = start_process(line, false, CREATE_NO_WINDOW, {}, process))
        return ::testing::AssertionFailure() << "cannot start " << line << ": error " << error;
    // The host's program is no process of Wine's: what Wine hands back names none, and its handles may well be others
    // that this process holds, which must stay open.
    constexpr DWORD look_ms = 10;  // should a change in the folder go unnoticed
    for (const DWORD start = GetTickCount(); !exists(mark);) {
        if (GetTickCount() - start >= patience_ms)
            return ::testing::AssertionFailure()
                   << words.front() << " has not ended in " << patience_ms / 1000 << " s: " << line;
        pump_messages();
        const HANDLE* const handles = watch ? &change : nullptr;
        if (MsgWaitForMultipleObjects(watch ? 1 : 0, handles, FALSE, look_ms, QS_ALLINPUT) == WAIT_OBJECT_0 && watch)
            FindNextChangeNotification(change);
    }
    DeleteFileA(mark.c_str());
    return ::testing::AssertionSuccess();
}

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

Program::Program(const FromHost& start) {
    const std::string file = start.program.substr(start.program.find_last_of('/') + 1);
    const std::set<DWORD> before = processes_of(file);
    const char* const loader = std::getenv("WINELOADER");
    if (!loader) {
        ADD_FAILURE() << "no host's shell can start " << file << " here";
        return;
    }
    // The shell leaves the program running and ends.
    std::vector<std::string> words{"/bin/sh",    "-c",   R"(cd "$0" && exec "$@" </dev/null >/dev/null 2>&1 &)",
                                   start.folder, loader, start.program};
    words.insert(words.end(), start.arguments.begin(), start.arguments.end());
    if (auto started = run_on_host(words); !started) {
        ADD_FAILURE() << "cannot start " << file << " from the host: " << started.message();
        return;
    }
    const auto comes = [&] {
        for (const DWORD process : processes_of(file)) {
            if (!before.contains(process)) process_.dwProcessId = process;
        }
        return process_.dwProcessId != 0;
    };
    if (!wait_until(comes)) {
        ADD_FAILURE() << file << " started from the host has not come";
        return;
    }
    process_.hProcess = OpenProcess(PROCESS_ALL_ACCESS, FALSE, process_.dwProcessId);
    process_.dwThreadId = first_thread_of(process_.dwProcessId);
    process_.hThread = OpenThread(THREAD_ALL_ACCESS, FALSE, process_.dwThreadId);
    if (!process_.hProcess || !process_.hThread)
        ADD_FAILURE() << file << " cannot be followed: error " << GetLastError();
}

Program::~Program() {
    if (quiet_hook_) UnhookWindowsHookEx(quiet_hook_);
    if (quiet_event_) CloseHandle(quiet_event_);
    if (taken_) UnmapViewOfFile(const_cast<LONG*>(taken_));
    if (taken_memory_) CloseHandle(taken_memory_);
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
            quiet_event_ =
                CreateEventA(nullptr, FALSE, FALSE, named_for(QUIET_EVENT_FORMAT, process_.dwThreadId).c_str());
        if (!taken_memory_) {
            taken_memory_ = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, sizeof(LONG),
                                               named_for(TAKEN_COUNT_FORMAT, process_.dwThreadId).c_str());
        }
        if (taken_memory_ && !taken_)
            taken_ = static_cast<const volatile LONG*>(MapViewOfFile(taken_memory_, FILE_MAP_READ, 0, 0, sizeof(LONG)));
        quiet_hook_ = quiet_event_ && taken_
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
    // A loop that follows a held button and takes no message but the mouse's never hands the hook its question; it
    // holds the mouse meanwhile, and is rest once it is found waiting twice in the same place.
    std::optional<Look> following_before;
    bool following = false;
    const bool answered = wait_until([&] {
        if (WaitForSingleObject(quiet_event_, 0) == WAIT_OBJECT_0 || exit_code()) return true;
        if (!input_of(process_.dwThreadId).hwndCapture) {
            following_before.reset();
            return false;
        }
        const Look now = look();
        following = now.following_held_button && following_before == now;
        following_before = now.following_held_button ? std::optional(now) : std::nullopt;
        return following;
    });
    if (following && !exit_code()) return ::testing::AssertionSuccess();
    if (!answered || exit_code())
        return failure(exit_code() ? "it ended before it was quiet"
                                   : "it was not quiet in " + std::to_string(patience_ms / 1000) + " s");
    std::optional<Look> waiting_before;  // as the last look found it
    const bool waiting = wait_until([&] {
        if (exit_code()) return true;
        const Look now = look();
        const bool still = now.waiting && waiting_before == now;
        waiting_before = now.waiting ? std::optional(now) : std::nullopt;
        return still;
    });
    if (waiting && !exit_code()) return ::testing::AssertionSuccess();
    return failure(exit_code() ? "it ended before it waited for input"
                               : "it was quiet, but did not come to wait for input in " +
                                     std::to_string(patience_ms / 1000) + " s");
}

Program::Look Program::look() const {
    // Held for a moment, to see where it stopped.
    if (SuspendThread(process_.hThread) == static_cast<DWORD>(-1)) return {};
    CONTEXT context{.ContextFlags = CONTEXT_CONTROL};
    const bool stopped = GetThreadContext(process_.hThread, &context) != 0;
    const LONG taken = *taken_;
    ResumeThread(process_.hThread);
    const GUITHREADINFO input = input_of(process_.dwThreadId);
    if (!stopped) return {.waiting = in_named_loop(input), .taken = taken};
#ifdef _WIN64
    Look now{.place = context.Rip, .stack = context.Rsp, .taken = taken};
#else
    Look now{.place = context.Eip, .stack = context.Esp, .taken = taken};
#endif
    now.following_held_button = input.hwndCapture && follows_held_button_at(now.place);
    now.waiting = waits_for_message_at(now.place) || in_named_loop(input) || now.following_held_button;
    return now;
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

bool clicked_while_held_from_display(HWND window) {
    const auto held = [&] { return (GetWindowLongA(window, GWL_STYLE) & WS_VISIBLE) == 0; };
    for (const DWORD start = GetTickCount(); GetTickCount() - start < patience_ms;) {
        if (!held()) continue;
        const HeldThread in_the_hold(window);
        // The hold may have ended before the thread was held.
        if (!held()) continue;
        RECT client{};
        GetClientRect(window, &client);
        click(window, middle_of(client));
        return true;
    }
    return false;
}

namespace {

// A corner of the caption button about the point within it.
RECT button_corner(POINT on_button) {
    constexpr int above = 6, left = 6, right = 3, below = 6;
    return {on_button.x - left, on_button.y - above, on_button.x + right, on_button.y + below};
}

}  // namespace

HeldButtonLook::HeldButtonLook(POINT on_button)
    : corner_(button_corner(on_button)), up_(Picture::of_screen().part(corner_)) {}

void HeldButtonLook::leave(const Program& program, HWND window, CalledFrom) const {
    constexpr int most_moves = 8;
    RECT inside{};
    GetClientRect(window, &inside);
    POINT away = middle_of(inside);
    for (int move = 0; move < most_moves; ++move, ++away.x) {
        move_mouse(window, away);
        ASSERT_TRUE(program.comes_to_rest());
        if (Picture::of_screen().part(corner_) == up_) return;
    }
    ADD_FAILURE() << "the button shows held still, with the pointer moved away " << most_moves << " times";
}

}  // namespace kov::test
