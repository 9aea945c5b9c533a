#include "support/windows/host_keyboard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <utility>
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
    {VK_TAB, "Tab"},       {VK_RETURN, "Return"},   {VK_ESCAPE, "Escape"}, {VK_BACK, "BackSpace"},
    {VK_DELETE, "Delete"}, {VK_HOME, "Home"},       {VK_END, "End"},       {VK_LEFT, "Left"},
    {VK_RIGHT, "Right"},   {VK_UP, "Up"},           {VK_DOWN, "Down"},     {VK_PRIOR, "Prior"},
    {VK_NEXT, "Next"},     {VK_SPACE, "space"},     {VK_SHIFT, "shift"},   {VK_CONTROL, "ctrl"},
    {VK_MENU, "alt"},      {VK_OEM_MINUS, "minus"}, {VK_INSERT, "Insert"}, {VK_RSHIFT, "Shift_R"},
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

// Each argument is given to the X server's key sender as one word; the key sender has ended, its keys sent, on return.
void run_key_sender(const std::vector<std::string>& arguments) {
    std::vector<std::string> words{key_sender};
    words.insert(words.end(), arguments.begin(), arguments.end());
    EXPECT_TRUE(run_on_host(words));
}

// Whether keys have gone to the program in front that it may not have read yet.
bool keys_unread = false;

// The same, to the program in front.
void send_through_x(std::vector<std::string> arguments) {
    const std::vector<std::string> focus = to_program_in_front();
    arguments.insert(arguments.begin(), focus.begin(), focus.end());
    run_key_sender(arguments);
    keys_unread = true;
}

// Under Wine every program reads the X server's keyboard with the focus and pointer events of its own windows, and
// sets the key state that all programs share to what the event says, whenever it gets round to it. A program that
// reads such an event late, after a modifier went down, lets the modifier go: the next key then comes without it.
// So a chord's modifiers go down on their own, every program reads what waits for it, any modifier let go meanwhile
// is pressed again for Wine alone, and only then does the key go.

// A program that takes longer than this to answer is busy; its events wait with it.
constexpr DWORD answer_ms = 1000;
// A program's first answer can come before it has read its events: it reads them the next time it finds nothing
// else to do, which it does before its second unless that message is already there. So each is sent after a short
// pause, which only makes that likelier: nothing rests on it, since wine_agrees checks what the rounds came to.
constexpr int answers = 2;
constexpr DWORD pause_ms = 10;
// How often Wine's idea of the modifiers is put right before the keys give up.
constexpr int repairs = 3;
// How many rounds of answers a program is given to read the keys sent before it counts as reading them late.
constexpr int rounds_to_read = 4;

// Each thread with a window shown on the display, the desktop's and this one among them, reads what the X server has
// sent it. False when the thread of the window in front did not answer, busy with something else: it has read nothing.
bool let_programs_read_events() {
    const DWORD front = GetWindowThreadProcessId(GetForegroundWindow(), nullptr);
    bool front_answered = true;
    std::vector<HWND> windows{GetDesktopWindow()};
    EnumWindows(
        [](HWND window, LPARAM found) CALLBACK {
            auto& others = *reinterpret_cast<std::vector<HWND>*>(found);
            const DWORD thread = GetWindowThreadProcessId(window, nullptr);
            const auto same_thread = [&](HWND other) { return GetWindowThreadProcessId(other, nullptr) == thread; };
            if (IsWindowVisible(window) && thread != GetCurrentThreadId() && std::ranges::none_of(others, same_thread))
                others.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&windows));
    for (int answer = 0; answer < answers; ++answer) {
        pump_messages();
        Sleep(pause_ms);
        // One that does not answer is left out of the next round.
        std::erase_if(windows, [&](HWND window) {
            if (SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL | SMTO_ABORTIFHUNG, answer_ms, nullptr) != 0)
                return false;
            if (GetWindowThreadProcessId(window, nullptr) == front) front_answered = false;
            return true;
        });
    }
    return front_answered;
}

bool is_down(int virtual_key) { return GetAsyncKeyState(virtual_key) < 0; }

std::string chord_of(std::span<const int> modifiers) {
    std::string chord;
    for (const int modifier : modifiers) chord += (chord.empty() ? "" : "+") + name_of(modifier);
    return chord;
}

// A key with which to see whether the keys sent so far have been read: Shift, or Ctrl, whichever the chord does not
// hold and Wine does not keep down, and for a chord of both the Shift at the keyboard's right, which Wine tells apart
// from the left one that the chord holds. No program acts on any of them pressed and let go alone, and the right Shift
// pressed beside the left one only repeats it.
std::optional<int> free_mark(std::span<const int> chord) {
    for (const int key : {VK_SHIFT, VK_CONTROL, VK_RSHIFT}) {
        if (std::ranges::find(chord, key) == chord.end() && !is_down(key)) return key;
    }
    return std::nullopt;
}

// Whether the program with the X server's keyboard focus reads the keys sent to it so far within a few rounds of
// answers: the mark, pressed and let go again behind them, then reaches Wine. One that reads nothing meanwhile, such as
// a program that a test holds while it types ahead, reads them later, if at all. A failure when Wine keeps the mark
// down.
::testing::AssertionResult read_keys_sent(int mark, bool& read) {
    run_key_sender({"keydown", "--delay", "0", name_of(mark)});
    for (int round = 0; !(read = is_down(mark)) && round < rounds_to_read; ++round) let_programs_read_events();
    run_key_sender({"keyup", "--delay", "0", name_of(mark)});
    const auto let_go = [&] {
        let_programs_read_events();
        return !is_down(mark);
    };
    if (read && !wait_until(let_go)) return ::testing::AssertionFailure() << "Wine keeps " << name_of(mark) << " down";
    return ::testing::AssertionSuccess();
}

// What comes behind modifiers that go down: keys through the X server, which reach a program behind them, or input put
// into Wine's queue at once, such as a click, which finds them only once Wine knows them down.
enum class Behind { display_keys, queued_input };

// Brings Wine's idea of the modifiers into line with the X server's, which holds them down or has let them go. It
// must hold over two rounds in a row: a program that a loaded machine holds back between two answers, or that answers
// from within reading its events, reads them after its last answer.
::testing::AssertionResult wine_agrees(std::span<const int> modifiers, bool down,
                                       Behind behind = Behind::display_keys) {
    constexpr int rounds_agreed = 2;
    int agreed = 0;
    const DWORD start = GetTickCount();
    for (int repair = 0; agreed < rounds_agreed;) {
        const bool front_answered = let_programs_read_events();
        std::vector<int> wrong;
        std::ranges::copy_if(modifiers, std::back_inserter(wrong), [&](int key) { return is_down(key) != down; });
        // A modifier that Wine does not know down yet may be on its way behind keys that the program has not read,
        // such as the last letters typed before a chord. Put right in the queue it would overtake them, and they
        // would come with it (Ctrl+R for an r); from the X server it comes in its place once the program reads them,
        // in time for keys sent behind it. So it is put right only once the keys before it have been read, or when
        // what comes behind it would overtake it as well.
        const std::optional<int> mark = down && !wrong.empty() ? free_mark(modifiers) : std::nullopt;
        if (mark) {
            bool read = false;
            if (const ::testing::AssertionResult let_go = read_keys_sent(*mark, read); !let_go) return let_go;
            std::erase_if(wrong, [&](int key) { return read ? is_down(key) : behind == Behind::display_keys; });
        }
        if (wrong.empty()) {
            ++agreed;
            continue;
        }
        agreed = 0;
        // A program in front that does not answer, busy as a loaded machine can keep it for seconds, reads none of its
        // events meanwhile: Ctrl or Shift let go on the X server waits among them, and comes in its place once it
        // reads them. It is waited for, as long as a wait lasts, and nothing is put right meanwhile. (Alt is let go in
        // the queue below, for a program that a test holds.)
        const bool alt = std::ranges::find(wrong, VK_MENU) != wrong.end();
        if (!down && !alt && !front_answered && GetTickCount() - start < patience_ms) continue;
        // A program can answer and still not read its events: Wine reads the display's only when the program finds
        // nothing else waiting, or after a couple of hundred messages, and a program busy with its own messages, such
        // as one that switches its windows, finds one each time it looks. So Ctrl or Shift let go is put right only
        // once the keys behind it have been read, as the mark shows; until then it is waited for too, as long as a
        // wait lasts.
        if (!down && !alt && GetTickCount() - start < patience_ms) {
            if (const std::optional<int> mark = free_mark({})) {
                bool read = false;
                if (const ::testing::AssertionResult let_go = read_keys_sent(*mark, read); !let_go) return let_go;
                if (!read || std::ranges::none_of(wrong, is_down)) continue;
            }
        }
        if (repair++ == repairs) {
            return ::testing::AssertionFailure()
                   << "Wine keeps " << chord_of(wrong) << (down ? " up" : " down") << " against the keyboard";
        }
        // Wine is put right in the queue of the program in front, at once. So a modifier that it keeps down goes
        // down and up again on the X server, behind the keys that a program has not read yet, which it would overtake:
        // a chord's key would come without its modifier. Alt would open the menu bar, or close the menu that its chord
        // opened: it is let go in the queue once the keys before have been read, if it is still down then, or else
        // ahead of them, as the program reads them late.
        for (const int key : wrong) {
            if (!down && key != VK_MENU) {
                run_key_sender({"keydown", "--delay", "0", name_of(key), "keyup", "--delay", "0", name_of(key)});
                continue;
            }
            if (!down) {
                bool read = false;
                const int mark = free_mark({}).value_or(VK_CONTROL);
                if (const ::testing::AssertionResult let_go = read_keys_sent(mark, read); !let_go) return let_go;
                if (read && !is_down(key)) continue;
            }
            INPUT input{.type = INPUT_KEYBOARD};
            input.ki = {.wVk = static_cast<WORD>(key),
                        .wScan = static_cast<WORD>(MapVirtualKeyA(key, MAPVK_VK_TO_VSC)),
                        .dwFlags = static_cast<DWORD>(down ? 0 : KEYEVENTF_KEYUP)};
            SendInput(1, &input, sizeof input);
        }
    }
    return ::testing::AssertionSuccess();
}

bool needs_shift(char character) { return (HIBYTE(VkKeyScanA(character)) & 1) != 0; }

}  // namespace

void type_on_keyboard(std::string_view text, CalledFrom) {
    if (!under_wine()) return type_text(text);
    // The key sender holds Shift for each such character alone, too briefly to be put right.
    if (std::ranges::any_of(text, needs_shift)) let_programs_read_events();
    send_through_x({"type", "--delay", "0", "--", std::string(text)});
}

void press_on_keyboard(int virtual_key, std::initializer_list<int> modifiers, CalledFrom) {
    if (!under_wine()) return press_key(virtual_key, modifiers);
    if (modifiers.size() == 0) return send_through_x({"key", "--delay", "0", name_of(virtual_key)});
    const std::span<const int> held(modifiers.begin(), modifiers.size());
    send_through_x({"keydown", "--delay", "0", chord_of(held)});
    EXPECT_TRUE(wine_agrees(held, true)) << "before " << name_of(virtual_key);
    send_through_x({"key", "--delay", "0", name_of(virtual_key), "keyup", "--delay", "0", chord_of(held)});
    EXPECT_TRUE(wine_agrees(held, false)) << "after " << name_of(virtual_key);
}

void choose_on_keyboard(int menu_key, int entry_key, CalledFrom) {
    press_on_keyboard(menu_key, {VK_MENU});
    press_on_keyboard(entry_key);
}

void await_keys_read(CalledFrom) {
    if (!under_wine() || !std::exchange(keys_unread, false)) return;
    const std::optional<int> mark = free_mark({});
    if (!mark) return;
    bool read = false;
    EXPECT_TRUE(read_keys_sent(*mark, read));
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
    send_through_x({"keydown", "--delay", "0", chord_of(modifiers_)});
    EXPECT_TRUE(wine_agrees(modifiers_, true, Behind::queued_input));
}

HeldOnKeyboard::~HeldOnKeyboard() {
    if (held_) return;
    send_through_x({"keyup", "--delay", "0", chord_of(modifiers_)});
    EXPECT_TRUE(wine_agrees(modifiers_, false));
}

}  // namespace kov::test
