#include "support/windows/host_keyboard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "support/windows/desktop.h"
#include "support/windows/program.h"

namespace kov::test {
namespace {

constexpr const char* key_sender = "/usr/bin/xdotool";

bool under_wine() {
    static const bool wine = GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    return wine;
}

struct KeyName {
    int virtual_key;
    const char* name;
};

constexpr KeyName key_names[] = {
    {VK_TAB, "Tab"},      {VK_RETURN, "Return"}, {VK_ESCAPE, "Escape"},   {VK_BACK, "BackSpace"}, {VK_DELETE, "Delete"},
    {VK_HOME, "Home"},    {VK_END, "End"},       {VK_LEFT, "Left"},       {VK_RIGHT, "Right"},    {VK_UP, "Up"},
    {VK_DOWN, "Down"},    {VK_PRIOR, "Prior"},   {VK_NEXT, "Next"},       {VK_SPACE, "space"},    {VK_SHIFT, "shift"},
    {VK_CONTROL, "ctrl"}, {VK_MENU, "alt"},      {VK_OEM_MINUS, "minus"}, {VK_INSERT, "Insert"},
};

std::string name_of(int virtual_key) {
    for (const KeyName& key : key_names) {
        if (key.virtual_key == virtual_key) return key.name;
    }
    if (virtual_key >= VK_F1 && virtual_key <= VK_F12) return "F" + std::to_string(virtual_key - VK_F1 + 1);
    if ((virtual_key >= '0' && virtual_key <= '9') || (virtual_key >= 'A' && virtual_key <= 'Z'))
        return std::string(1, static_cast<char>(virtual_key >= 'A' ? virtual_key - 'A' + 'a' : virtual_key));
    ADD_FAILURE() << "no name for the key " << virtual_key;
    return "space";
}

// The X server's name of the window, which Wine keeps with it.
std::uintptr_t x_window_of(HWND window) {
    return reinterpret_cast<std::uintptr_t>(GetPropA(window, "__wine_x11_whole_window"));
}

// The key sender's words that give the window the X server's focus, when Wine has shown it there; with --sync the key
// sender stops there, before any key, should the window have gone meanwhile.
std::vector<std::string> focus_on(HWND window) {
    const std::uintptr_t x_window = x_window_of(window);
    if (x_window == 0) return {};
    return {"windowfocus", "--sync", std::to_string(x_window)};
}

// Under Wine the X server hands the keys to the X window that has its focus, and Wine gives them to the program that
// owns that window, not to the one in front. A program put in front asks the X server for that focus itself, and under
// load that comes too late or not at all: the keys then go to the program that had it, which drops them when it has
// no active window. So the keys go first to the window in front, or rather to its root owner, the program's lasting
// window, since a box in front may be closing: any window of that program hands them to its window with the keyboard.
std::vector<std::string> to_program_in_front() {
    // The X server refuses the focus to a window that it does not show.
    const auto shown = [](HWND window) { return window && IsWindowVisible(window) && !IsIconic(window); };
    const HWND front = GetForegroundWindow();
    const HWND lasting = front ? GetAncestor(front, GA_ROOTOWNER) : nullptr;
    if (shown(lasting)) return focus_on(lasting);
    return shown(front) ? focus_on(front) : std::vector<std::string>{};
}

// Each argument is given to the X server's key sender as one word; the program is ended before the call returns.
void run_key_sender(const std::vector<std::string>& arguments) {
    std::string line = std::string("start.exe /wait /unix ") + key_sender;
    for (const std::string& argument : arguments) {
        std::string quoted = "\"";
        for (const char character : argument)
            quoted += character == '"' ? std::string("\\\"") : std::string(1, character);
        line += " " + quoted + "\"";
    }
    PROCESS_INFORMATION process{};
    if (const DWORD error = start_process(line, false, CREATE_NO_WINDOW, {}, process)) {
        ADD_FAILURE() << "cannot start " << line << ": error " << error;
        return;
    }
    EXPECT_TRUE(wait_until([&] { return WaitForSingleObject(process.hProcess, 0) == WAIT_OBJECT_0; })) << line;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
}

// The same, to the program in front.
void send_through_x(std::vector<std::string> arguments) {
    const std::vector<std::string> focus = to_program_in_front();
    arguments.insert(arguments.begin(), focus.begin(), focus.end());
    run_key_sender(arguments);
}

}  // namespace

void type_on_keyboard(std::string_view text, CalledFrom) {
    if (!under_wine()) return type_text(text);
    send_through_x({"type", "--delay", "0", "--", std::string(text)});
}

void press_on_keyboard(int virtual_key, std::initializer_list<int> modifiers, CalledFrom) {
    if (!under_wine()) return press_key(virtual_key, modifiers);
    std::string chord;
    for (const int modifier : modifiers) chord += name_of(modifier) + "+";
    send_through_x({"key", "--delay", "0", chord + name_of(virtual_key)});
}

void give_display_focus(HWND window, CalledFrom) {
    if (!under_wine()) return;
    if (const std::vector<std::string> focus = focus_on(window); !focus.empty()) run_key_sender(focus);
}

HeldOnKeyboard::HeldOnKeyboard(std::initializer_list<int> modifiers, CalledFrom) : modifiers_(modifiers) {
    if (!under_wine()) {
        held_.emplace(modifiers);
        return;
    }
    send_through_x({"keydown", "--delay", "0", chord()});
    EXPECT_TRUE(wait_until([&] { return are_down(true); })) << "the keyboard's keys never came down";
}

HeldOnKeyboard::~HeldOnKeyboard() {
    if (held_) return;
    send_through_x({"keyup", "--delay", "0", chord()});
    EXPECT_TRUE(wait_until([&] { return are_down(false); })) << "the keyboard's keys never came up";
}

std::string HeldOnKeyboard::chord() const {
    std::string chord;
    for (const int modifier : modifiers_) chord += (chord.empty() ? "" : "+") + name_of(modifier);
    return chord;
}

bool HeldOnKeyboard::are_down(bool down) const {
    return std::ranges::all_of(modifiers_, [&](int key) { return (GetAsyncKeyState(key) < 0) == down; });
}

}  // namespace kov::test
