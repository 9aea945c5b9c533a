#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/platform_hook.h"

namespace kov::test {

// A character terminal whose user follows a script, and the clock. While one exists it is the platform hook.
//
// No real time passes: waiting moves the clock. When the script has run out and the program waits without limit (or
// for an hour of timers), it reads close_application_key, which ends sm_input and every dialogue loop.
class ScriptedTerminal {
public:
    ScriptedTerminal();
    ScriptedTerminal(const ScriptedTerminal&) = delete;
    ScriptedTerminal& operator=(const ScriptedTerminal&) = delete;
    ~ScriptedTerminal();

    // Keys are raw: logical keys arrive as they are, control characters go through the key tables. Keys that follow
    // each other in the script count as typed ahead, but only those of `type_ahead` can be discarded.
    ScriptedTerminal& type(std::string_view characters);
    ScriptedTerminal& press(int key);
    ScriptedTerminal& press(std::initializer_list<int> keys);
    ScriptedTerminal& type_ahead(int key);
    // The user does nothing for a while.
    ScriptedTerminal& pause(int tenths);
    // Runs once the program has dealt with everything before it, has painted, and waits.
    ScriptedTerminal& then(std::function<void()> action);

    bool script_finished() const { return script_.empty(); }
    // How often the program wanted a key that the script did not have.
    int keys_missed() const { return keys_missed_; }
    // For a terminal that serves many runs.
    void forget_history() {
        keys_missed_ = 0;
        segments.clear();
    }

    std::uint32_t now = 1000;  // milliseconds

    // What has been painted so far; sm_flush brings it up to date. Lines come without trailing blanks.
    std::string line(int number) const;
    std::string status_line() const;
    std::string text() const;  // all lines, each ended by '\n'
    std::uint32_t attribute(int line, int column) const;
    int cursor_line() const { return cursor_line_; }
    int cursor_column() const { return cursor_column_; }
    bool cursor_visible() const { return cursor_visible_; }

    struct Segment {
        int line;
        int column;
        int length;
        bool operator==(const Segment&) const = default;
    };
    // Records of what the program asked for, which a test may clear.
    std::vector<Segment> segments;
    std::vector<std::string> commands;
    // The status line as each command started.
    std::vector<std::string> status_at_commands;
    int bells = 0;
    int clears = 0;
    int command_result = 0;
    // Where false, a command cannot be started: the system reports why, and the answer is -1.
    bool commands_start = true;

private:
    struct Key {
        int code;
        bool discardable = false;
    };
    struct Pause {
        int tenths;
    };
    struct Cell {
        char character = ' ';
        std::uint32_t attribute = 0;
    };

    static int serve(PlatformRequest request, int argument, void* data);
    bool wait_for_input(int tenths);
    int read_key();
    void control(TerminalOp operation, const void* data);
    void put_char(int character);
    void write_segment(Segment segment);
    void advance(int tenths);

    std::deque<std::variant<Key, Pause, std::function<void()>>> script_;
    int idle_tenths_ = 0;
    int keys_missed_ = 0;

    std::vector<std::vector<Cell>> cells_;
    std::uint32_t attribute_ = 0;
    int cursor_line_ = 0;
    int cursor_column_ = 0;
    bool cursor_visible_ = true;
};

}  // namespace kov::test
