// The one slot through which the screen manager drives its terminal, or the presentation interface in its place.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kov {

enum class PlatformRequest : int {
    initialise = 0,
    reset = 1,
    put_char = 2,  // argument: the character
    flush = 3,
    get_key = 4,           // answers the key, or -1
    wait_for_input = 5,    // data: const int*, the time limit; answers non-zero when a key is ready
    terminal_control = 7,  // argument: a TerminalOp
    get_key_unmapped = 8,
    discard_typeahead = 9,
    run_command = 10,  // data: const char*, the command line; answers its exit code
    sleep = 11,        // data: const int*, milliseconds
};

enum class TerminalOp : int {
    enter_screen_mode = 0,
    reset = 1,
    clear_screen = 4,
    select_low_character_set = 6,  // plus the set's number, below 4
    show_cursor = 10,              // also sent on leaving the screen mode
    hide_cursor = 11,              // also sent before a long line is written
    move_cursor = 12,              // data: int[2], line and column
    set_attribute = 18,
    after_clear_first = 29,
    after_clear_second = 30,
    write_segment = 38,  // data: int[3], line, first column and length
    insert_cursor = 53,
    overwrite_cursor = 54,
    select_high_character_set = 54,  // plus the set's number, from 4
    bell = 61,
};

using PlatformHook = int (*)(PlatformRequest request, int argument, void* data);
inline PlatformHook rt_platform_hook = nullptr;

// Both answer -1 while the slot is empty.
inline int platform_request(PlatformRequest request, int argument = 0, void* data = nullptr) {
    return rt_platform_hook ? rt_platform_hook(request, argument, data) : -1;
}
inline int terminal_control(TerminalOp operation, void* data = nullptr) {
    return platform_request(PlatformRequest::terminal_control, static_cast<int>(operation), data);
}

// Takes the place of the system's clock when set.
inline uint32_t (*rt_clock_hook)() = nullptr;
// Milliseconds since the system started. It wraps: only differences mean anything.
uint32_t rt_tick_count();
void rt_sleep(int tenths);

// What rt_system_command answers for a command that cannot be started.
constexpr int command_not_started = -1;
// What running a command came to. A program may end with any code, command_not_started's too: whether it started is
// told by the system's report of why it could not (the window system's last error, the C library's errno), which the
// runner leaves clear when it started one.
struct CommandRun {
    bool started = false;
    int exit_code = command_not_started;
    bool operator==(const CommandRun&) const = default;
};
// Runs a command line and waits for it.
CommandRun rt_run_command(std::string_view command);
// Runs a command line and waits for it. Its exit code, or command_not_started.
int rt_system_command(std::string_view command);
// The command with the file's name, quoted when it needs to be, in place of "%s" or else at its end.
std::string command_for_file(std::string_view command, std::string_view file_name);
// Hands a text, such as the name of a file to print, to the print command (SO_LPRINT); without a command, tells the
// user that it cannot be printed, naming it. Whether it reached anyone: false only where the command could not start.
bool rt_local_print(std::string_view text);

}  // namespace kov
