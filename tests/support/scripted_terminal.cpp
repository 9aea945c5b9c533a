#include "support/scripted_terminal.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "runtime/os.h"
#include "runtime/text.h"
#include "screen/display/display.h"
#include "screen/display/output.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/timers.h"

namespace kov::test {
namespace {

constexpr int milliseconds_per_tenth = 100;
constexpr int longest_idle_tenths = 36000;
constexpr int most_missed_keys = 1000;
// What the system reports of a program that it does not find, here and under Windows.
constexpr int command_not_found = 2;

ScriptedTerminal* instance = nullptr;

}  // namespace

ScriptedTerminal::ScriptedTerminal() : cells_(display_capacity) {
    instance = this;
    rt_platform_hook = serve;
    rt_clock_hook = [] { return instance->now; };
}

ScriptedTerminal::~ScriptedTerminal() {
    rt_platform_hook = nullptr;
    rt_clock_hook = nullptr;
    instance = nullptr;
}

ScriptedTerminal& ScriptedTerminal::type(std::string_view characters) {
    for (const char character : characters) press(static_cast<unsigned char>(character));
    return *this;
}

ScriptedTerminal& ScriptedTerminal::press(int key) {
    script_.emplace_back(Key{key});
    return *this;
}

ScriptedTerminal& ScriptedTerminal::press(std::initializer_list<int> keys) {
    for (const int key : keys) press(key);
    return *this;
}

ScriptedTerminal& ScriptedTerminal::type_ahead(int key) {
    script_.emplace_back(Key{.code = key, .discardable = true});
    return *this;
}

ScriptedTerminal& ScriptedTerminal::pause(int tenths) {
    script_.emplace_back(Pause{tenths});
    return *this;
}

ScriptedTerminal& ScriptedTerminal::then(std::function<void()> action) {
    script_.emplace_back(std::move(action));
    return *this;
}

std::string ScriptedTerminal::line(int number) const {
    std::string characters;
    for (const Cell& cell : cells_.at(number)) characters += cell.character;
    return std::string(trim_trailing(characters));
}

std::string ScriptedTerminal::status_line() const { return line(display_state.status_line - 1); }

std::string ScriptedTerminal::text() const {
    std::string all;
    for (int number = 0; number < display_state.total_lines; ++number) all += line(number) + '\n';
    return all;
}

std::uint32_t ScriptedTerminal::attribute(int line, int column) const {
    const std::vector<Cell>& cells = cells_.at(line);
    return column < std::ssize(cells) ? cells.at(column).attribute : 0;
}

int ScriptedTerminal::serve(PlatformRequest request, int argument, void* data) {
    ScriptedTerminal& self = *instance;
    switch (request) {
        case PlatformRequest::wait_for_input: return self.wait_for_input(*static_cast<const int*>(data));
        case PlatformRequest::get_key:
        case PlatformRequest::get_key_unmapped: return self.read_key();
        case PlatformRequest::put_char: self.put_char(argument); break;
        case PlatformRequest::terminal_control: self.control(static_cast<TerminalOp>(argument), data); break;
        case PlatformRequest::sleep: self.now += *static_cast<const int*>(data); break;
        case PlatformRequest::run_command:
            self.commands.emplace_back(static_cast<const char*>(data));
            self.status_at_commands.push_back(self.status_line());
            if (self.commands_start) return self.command_result;
            os::set_last_error(command_not_found);
            return command_not_started;
        case PlatformRequest::discard_typeahead:
            std::erase_if(self.script_, [](const auto& step) {
                const Key* key = std::get_if<Key>(&step);
                return key && key->discardable;
            });
            break;
        default: break;
    }
    return 0;
}

bool ScriptedTerminal::wait_for_input(int tenths) {
    if (tenths == wait_forever) return true;
    while (!script_.empty()) {
        if (std::holds_alternative<Key>(script_.front())) return true;
        Pause* pause = std::get_if<Pause>(&script_.front());
        if (tenths == 0) return false;
        if (!pause) return true;  // read_key runs the action

        const int passed = std::min(tenths, pause->tenths);
        advance(passed);
        tenths -= passed;
        if ((pause->tenths -= passed) == 0) script_.pop_front();
        if (tenths == 0) return false;
    }
    advance(tenths);
    idle_tenths_ += tenths;
    return tenths > 0 && idle_tenths_ > longest_idle_tenths;
}

int ScriptedTerminal::read_key() {
    constexpr int no_key = -1;
    idle_tenths_ = 0;
    if (script_.empty()) {
        if (++keys_missed_ > most_missed_keys) {
            std::fprintf(stderr, "The program keeps waiting for keys that the script does not have:\n%s",
                         text().c_str());
            std::abort();
        }
        return close_application_key;
    }

    const auto step = std::move(script_.front());
    script_.pop_front();
    if (const Key* key = std::get_if<Key>(&step)) return key->code;
    if (const Pause* pause = std::get_if<Pause>(&step)) {
        advance(pause->tenths);
    } else {
        std::get<std::function<void()>>(step)();
    }
    return no_key;
}

void ScriptedTerminal::control(TerminalOp operation, const void* data) {
    const int* numbers = static_cast<const int*>(data);
    switch (operation) {
        case TerminalOp::bell: ++bells; break;
        case TerminalOp::show_cursor: cursor_visible_ = true; break;
        case TerminalOp::hide_cursor: cursor_visible_ = false; break;
        case TerminalOp::set_attribute: attribute_ = *static_cast<const std::uint32_t*>(data); break;
        case TerminalOp::write_segment: write_segment({numbers[0], numbers[1], numbers[2]}); break;
        case TerminalOp::move_cursor:
            cursor_line_ = numbers[0];
            cursor_column_ = numbers[1];
            break;
        case TerminalOp::clear_screen:
            ++clears;
            for (std::vector<Cell>& cells : cells_) cells.clear();
            break;
        default: break;
    }
}

void ScriptedTerminal::put_char(int character) {
    std::vector<Cell>& cells = cells_.at(cursor_line_);
    if (std::ssize(cells) <= cursor_column_) cells.resize(cursor_column_ + 1);
    cells[cursor_column_++] = {static_cast<char>(character), attribute_};
}

void ScriptedTerminal::write_segment(Segment segment) {
    segments.push_back(segment);
    for (int column = segment.column; column < segment.column + segment.length; ++column) {
        scr_write_cell(segment.line, column, display_state.line.text[column], display_state.line.attributes[column]);
    }
}

void ScriptedTerminal::advance(int tenths) { now += static_cast<std::uint32_t>(tenths) * milliseconds_per_tenth; }

}  // namespace kov::test
