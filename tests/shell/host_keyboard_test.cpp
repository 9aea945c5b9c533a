// The keys that the tests send through the display's keyboard. Each program reads the keyboard's state with the focus
// events of its own windows; one that was busy as the focus passed it reads that state late, after a modifier has gone
// down, and the modifier must still be down when the key comes.
#include "support/windows/host_keyboard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "support/windows/desktop.h"

namespace kov::test {
namespace {

constexpr UINT keep_busy = WM_APP;
constexpr int window_size = 200;

// A window on a thread of its own, whose program can be kept busy: it then reads none of its events until a message
// is sent to it. One that watches the keyboard is sent such a message as each key goes down, and once it has let the
// key go on it reads its events: a program that comes back for them just as a chord's modifier has gone down.
class BusyWindow {
public:
    explicit BusyWindow(bool watches_keyboard = false)
        : watches_keyboard_(watches_keyboard), thread_([this] { run(); }) {
        EXPECT_TRUE(wait_until([&] { return window_.load() != nullptr; })) << "the busy window never opened";
    }
    BusyWindow(const BusyWindow&) = delete;
    BusyWindow& operator=(const BusyWindow&) = delete;
    ~BusyWindow() {
        SendNotifyMessageA(window_, WM_CLOSE, 0, 0);  // it ends a wait as well
        thread_.join();
    }

    HWND window() const { return window_; }
    // Busy from now on, as the keyboard's focus reaches its window.
    void make_busy() {
        busy_ = false;
        PostMessageA(window_, keep_busy, 0, 0);
        EXPECT_TRUE(wait_until([&] { return busy_.load(); }));
        give_display_focus(window_);
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<BusyWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == keep_busy) {
            self->busy_ = true;
            // The wait wakes as events arrive too, and reads none of them.
            while ((HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) == 0)
                MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_SENDMESSAGE);
            return 0;
        }
        if (message == WM_CLOSE) PostQuitMessage(0);
        return DefWindowProcA(window, message, w, l);
    }

    static LRESULT CALLBACK watch_keyboard(int code, WPARAM message, LPARAM key) {
        return CallNextHookEx(nullptr, code, message, key);
    }

    void run() {
        const WNDCLASSA kind{.lpfnWndProc = procedure, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = "Busy"};
        RegisterClassA(&kind);
        const HWND window = CreateWindowA("Busy", "busy", WS_POPUP | WS_BORDER, 0, 0, window_size, window_size, nullptr,
                                          nullptr, kind.hInstance, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(window, SW_SHOWNOACTIVATE);
        const HHOOK watch =
            watches_keyboard_ ? SetWindowsHookExA(WH_KEYBOARD_LL, watch_keyboard, kind.hInstance, 0) : nullptr;
        EXPECT_EQ(watch != nullptr, watches_keyboard_) << "the keyboard cannot be watched";
        window_ = window;
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
        if (watch) UnhookWindowsHookEx(watch);
        DestroyWindow(window);
    }

    const bool watches_keyboard_;
    std::atomic<HWND> window_ = nullptr;
    std::atomic<bool> busy_ = false;
    std::thread thread_;
};

struct Key {
    UINT message;  // WM_SYSKEYDOWN when it came with Alt
    WPARAM key;
};

// A window of the test's own that the keys reach, noting each key that goes down.
class KeyWindow {
public:
    KeyWindow() {
        const WNDCLASSA kind{.lpfnWndProc = procedure, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = "Keys"};
        RegisterClassA(&kind);
        window_ = CreateWindowA("Keys", "keys", WS_OVERLAPPEDWINDOW, window_size, window_size, window_size, window_size,
                                nullptr, nullptr, kind.hInstance, nullptr);
        SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
        EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == window_; }));
    }
    KeyWindow(const KeyWindow&) = delete;
    KeyWindow& operator=(const KeyWindow&) = delete;
    ~KeyWindow() { DestroyWindow(window_); }

    // The first of that key that went down and was not taken yet, once it has come.
    Key pressed(WPARAM key) {
        const auto first = [&] { return std::ranges::find(keys_, key, &Key::key); };
        EXPECT_TRUE(wait_until([&] { return first() != keys_.end(); })) << "the key " << key << " never came";
        const auto found = first();
        if (found == keys_.end()) return {};
        const Key pressed = *found;
        keys_.erase(found);
        return pressed;
    }

private:
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<KeyWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
            self->keys_.push_back({message, w});
            return 0;
        }
        if (message == WM_SYSKEYUP || message == WM_SYSCHAR) return 0;  // no menu
        return DefWindowProcA(window, message, w, l);
    }

    HWND window_ = nullptr;
    std::vector<Key> keys_;
};

// The program that was busy reads its events: it answers once and, as it finds nothing else to do, reads them.
void lets_go(HWND window) {
    for (int answer = 0; answer < 2; ++answer)
        SendMessageTimeoutA(window, WM_NULL, 0, 0, SMTO_NORMAL, patience_ms, nullptr);
}

TEST(HostKeyboard, AHeldModifierOutlastsAProgramThatReadsTheKeyboardLate) {
    BusyWindow busy;
    KeyWindow keys;
    busy.make_busy();
    {
        const HeldOnKeyboard alt({VK_MENU});
        lets_go(busy.window());
        press_on_keyboard('A');
    }
    EXPECT_EQ(keys.pressed('A').message, static_cast<UINT>(WM_SYSKEYDOWN)) << "Alt was let go before the key came";
}

// The program reads its events as Alt goes down, racing the chord's key: the chord goes several times.
TEST(HostKeyboard, AChordArrivesWholeWhileAProgramReadsTheKeyboardLate) {
    constexpr int chords = 8;
    BusyWindow busy(true);
    KeyWindow keys;
    for (int chord = 0; chord < chords; ++chord) {
        busy.make_busy();
        press_on_keyboard('F', {VK_MENU});
        EXPECT_EQ(keys.pressed('F').message, static_cast<UINT>(WM_SYSKEYDOWN)) << "F came without its Alt";
    }
}

// A program that answers the messages sent to it long before it reads its keys, as one does while it waits for a
// window of another program: from the moment a chord's modifier reaches it, it answers from within such a wait, and
// reads nothing more until it has answered the rounds that find the modifier down and the first after the chord's key
// was sent. Wine's idea of the modifier, put right in its queue meanwhile, would go ahead of the key, which would come
// without it. Its window has a menu bar with a File menu, which Alt with F opens; Alt pressed and let go alone would
// open the menu bar: such a tap is counted.
class LateReader {
public:
    // A chord's modifiers, the first of them pressed first.
    explicit LateReader(std::vector<int> modifiers)
        : modifiers_(std::move(modifiers)), blocker_thread_([this] { run_blocker(); }), thread_([this] { run(); }) {
        EXPECT_TRUE(wait_until([&] { return window_.load() != nullptr; })) << "the window never opened";
        EXPECT_TRUE(wait_until([&] { return GetForegroundWindow() == window_.load(); }));
    }
    LateReader(const LateReader&) = delete;
    LateReader& operator=(const LateReader&) = delete;
    ~LateReader() {
        answers_before_reading_ = 0;  // ends a wait that still goes on
        PostMessageA(blocker_, WM_NULL, 0, 0);
        PostMessageA(window_, WM_CANCELMODE, 0, 0);  // ends a menu's wait
        SendNotifyMessageA(window_, WM_CLOSE, 0, 0);
        thread_.join();
        SendNotifyMessageA(blocker_, WM_CLOSE, 0, 0);
        blocker_thread_.join();
    }

    // The next press of the modifier, a chord's, starts a wait.
    void reads_next_chord_late() { armed_ = true; }
    // Busy for that long from now on: it answers nothing and reads nothing meanwhile.
    void busy_for(DWORD milliseconds) {
        waiting_ = false;
        PostMessageA(window_, busy_now, milliseconds, 0);
        EXPECT_TRUE(wait_until([&] { return waiting_.load(); })) << "it never got busy";
    }
    // The wait starts now, before the keys that come next; it reads once it has answered that often.
    void reads_late_from_now(int answers = answers_before_reading) {
        answers_before_reading_ = answers;
        waiting_ = false;
        PostMessageA(window_, wait_now, 0, 0);
        EXPECT_TRUE(wait_until([&] { return waiting_.load(); })) << "the wait never started";
    }

    // Whether the modifiers came with the next key of that kind: all of them, or (`all` false) any.
    bool with_modifier(WPARAM key, bool all = true) {
        EXPECT_TRUE(wait_until([&] {
            const std::lock_guard lock(mutex_);
            return std::ranges::find(keys_, key, &Pressed::key) != keys_.end();
        })) << "the key "
            << key << " never came";
        const std::lock_guard lock(mutex_);
        const auto found = std::ranges::find(keys_, key, &Pressed::key);
        if (found == keys_.end()) return false;
        const size_t held = found->modifiers_held;
        keys_.erase(found);
        return all ? held == modifiers_.size() : held > 0;
    }

    // Once it has read a last key sent behind all before: how often Alt alone opened the menu bar, and whether the
    // File menu is open.
    struct Menus {
        int taps;
        bool open;
    };
    Menus menus() {
        press_on_keyboard(VK_F2);
        with_modifier(VK_F2);
        return {menu_taps_, in_menu_};
    }

private:
    struct Pressed {
        WPARAM key;
        size_t modifiers_held;
    };

    static constexpr UINT wait_for_peer = WM_APP;
    static constexpr UINT wait_now = WM_APP + 1;
    static constexpr UINT busy_now = WM_APP + 2;
    // Counted from the moment it reads the modifier: at most one answer of the round that finds it down, the next round
    // that finds it so too, the round after the key was sent, and one more.
    static constexpr int answers_before_reading = 6;

    void note(WPARAM key) {
        const std::lock_guard lock(mutex_);
        keys_.push_back({key, static_cast<size_t>(std::ranges::count_if(
                                  modifiers_, [](int modifier) { return GetKeyState(modifier) < 0; }))});
    }

    // An open menu reads the keys itself.
    static LRESULT CALLBACK in_menu(int code, WPARAM w, LPARAM l) {
        const auto* message = reinterpret_cast<const MSG*>(l);
        if (code == MSGF_MENU && message->message == WM_KEYDOWN) {
            if (auto* self = reinterpret_cast<LateReader*>(GetWindowLongPtrA(message->hwnd, GWLP_USERDATA)))
                self->note(message->wParam);
        }
        return CallNextHookEx(nullptr, code, w, l);
    }

    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        auto* self = reinterpret_cast<LateReader*>(GetWindowLongPtrA(window, GWLP_USERDATA));
        if (self && (message == WM_ENTERMENULOOP || message == WM_EXITMENULOOP))
            self->in_menu_ = message == WM_ENTERMENULOOP;
        if (self && message == busy_now) {
            self->waiting_ = true;
            Sleep(static_cast<DWORD>(w));
        }
        if (self && message == wait_now) {
            self->answered_ = 0;
            self->waiting_ = true;
            SendMessageA(self->blocker_, wait_for_peer, 0, 0);
        }
        if (self && (message == WM_KEYDOWN || message == WM_SYSKEYDOWN)) {
            if (static_cast<int>(w) == self->modifiers_.front() && self->armed_.exchange(false)) {
                self->answers_before_reading_ = answers_before_reading;
                self->answered_ = 0;
                SendMessageA(self->blocker_, wait_for_peer, 0, 0);
            } else {
                self->note(w);
            }
        }
        if (self && message == WM_SYSCOMMAND && (w & 0xFFF0) == SC_KEYMENU && l == 0) {
            ++self->menu_taps_;
            return 0;
        }
        if (self && message == WM_NULL && InSendMessage() && ++self->answered_ == self->answers_before_reading_)
            PostMessageA(self->blocker_, WM_NULL, 0, 0);
        if (message == WM_CLOSE) PostQuitMessage(0);
        return DefWindowProcA(window, message, w, l);
    }

    // The peer's window answers a wait only once the program has answered enough.
    static LRESULT CALLBACK blocker_procedure(HWND window, UINT message, WPARAM w, LPARAM l) {
        if (message == wait_for_peer) {
            auto* self = reinterpret_cast<LateReader*>(GetWindowLongPtrA(window, GWLP_USERDATA));
            MSG next;
            while (self->answered_ < self->answers_before_reading_ && GetMessageA(&next, nullptr, 0, 0) > 0)
                DispatchMessageA(&next);
            return 0;
        }
        if (message == WM_CLOSE) PostQuitMessage(0);
        return DefWindowProcA(window, message, w, l);
    }

    void run_blocker() {
        const WNDCLASSA kind{
            .lpfnWndProc = blocker_procedure, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = "Peer"};
        RegisterClassA(&kind);
        const HWND window =
            CreateWindowA("Peer", "peer", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, kind.hInstance, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        blocker_ = window;
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
        DestroyWindow(window);
    }

    void run() {
        EXPECT_TRUE(wait_until([&] { return blocker_.load() != nullptr; }));
        const WNDCLASSA kind{
            .lpfnWndProc = procedure, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = "LateReader"};
        RegisterClassA(&kind);
        const HMENU file = CreatePopupMenu();
        AppendMenuA(file, MF_STRING, 1, "&Open");
        const HMENU bar = CreateMenu();
        AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File");
        const HWND window = CreateWindowA("LateReader", "late", WS_OVERLAPPEDWINDOW, window_size, window_size,
                                          window_size, window_size, nullptr, bar, kind.hInstance, nullptr);
        SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        const HHOOK hook = SetWindowsHookExA(WH_MSGFILTER, in_menu, nullptr, GetCurrentThreadId());
        ShowWindow(window, SW_SHOW);
        SetForegroundWindow(window);
        window_ = window;
        MSG message;
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
        UnhookWindowsHookEx(hook);
        DestroyWindow(window);
    }

    const std::vector<int> modifiers_;
    std::atomic<HWND> window_ = nullptr;
    std::atomic<HWND> blocker_ = nullptr;
    std::atomic<int> answered_ = 0;
    std::atomic<int> answers_before_reading_ = answers_before_reading;
    std::atomic<bool> armed_ = false;
    std::atomic<bool> waiting_ = false;
    std::atomic<int> menu_taps_ = 0;
    std::atomic<bool> in_menu_ = false;
    std::mutex mutex_;
    std::vector<Pressed> keys_;
    std::thread blocker_thread_;
    std::thread thread_;
};

// Alt with F opens the File menu, and Alt's repair, pressed and let go again, would close it.
TEST(HostKeyboard, AChordArrivesWholeAtAProgramThatReadsItsKeysLate) {
    constexpr int chords = 3;
    struct Chord {
        int modifier;
        int key;
        const char* name;
        bool opens_menu;
    };
    for (const Chord& chord : {Chord{VK_CONTROL, 'A', "Ctrl+A", false}, Chord{VK_MENU, 'A', "Alt+A", false},
                               Chord{VK_MENU, 'F', "Alt+F", true}}) {
        LateReader program({chord.modifier});
        for (int time = 0; time < chords; ++time) {
            program.reads_next_chord_late();
            press_on_keyboard(chord.key, {chord.modifier});
            EXPECT_TRUE(program.with_modifier(chord.key)) << chord.name << ": the key came alone";
            const LateReader::Menus menus = program.menus();
            EXPECT_EQ(menus.taps, 0) << chord.name << ": the menu bar was opened by Alt alone";
            EXPECT_EQ(menus.open, chord.opens_menu) << chord.name;
            if (!menus.open) continue;
            press_on_keyboard(VK_ESCAPE);
            press_on_keyboard(VK_ESCAPE);
            EXPECT_FALSE(program.menus().open) << "Escape leaves the menu open";
        }
    }
}

// Letters typed just before a chord, which the program has not read yet as the chord's modifiers go down, come
// without them. Before, Ctrl, which Wine did not know down yet, was put right in the queue ahead of them, and a name
// typed before Ctrl+T ended in Ctrl+R and Ctrl+Y. A chord of Ctrl and Shift had no key left with which to see whether
// the letters had been read, and put both right ahead of them, until it was given one of its own. (A second program
// of the same test is not held back so reliably: each chord has a test of its own.)
void letters_before_chord(std::initializer_list<int> chord) {
    LateReader program(chord);
    program.reads_late_from_now();
    type_on_keyboard("ry");
    press_on_keyboard('T', chord);
    EXPECT_FALSE(program.with_modifier('R', false));
    EXPECT_FALSE(program.with_modifier('Y', false));
    EXPECT_TRUE(program.with_modifier('T')) << "the chord's key came without all its modifiers";
}

TEST(HostKeyboard, LettersTypedJustBeforeAChordComeWithoutItsModifier) { letters_before_chord({VK_CONTROL}); }

TEST(HostKeyboard, LettersTypedJustBeforeACtrlShiftChordComeWithoutEither) {
    letters_before_chord({VK_CONTROL, VK_SHIFT});
}

// A modifier let go while the program in front is busy for longer than a few rounds of answers, as a loaded machine can
// keep it, is let go for Wine once the program reads its events again. Before, it was pressed and let go again three
// times on the display, and the test failed: "Wine keeps ctrl down against the keyboard".
// Holds Ctrl on the keyboard at a program in front that `keeps_late` makes late, lets it go, and sees Wine know it up.
void ctrl_let_go_at_a_late_program(const std::function<void(LateReader&)>& keeps_late) {
    LateReader program({VK_CONTROL});
    std::optional<HeldOnKeyboard> ctrl;
    ctrl.emplace(std::initializer_list<int>{VK_CONTROL});
    keeps_late(program);
    ctrl.reset();
    EXPECT_GE(GetAsyncKeyState(VK_CONTROL), 0) << "Wine still knows Ctrl down";
}

TEST(HostKeyboard, AModifierLetGoWhileTheProgramInFrontIsBusyIsUpOnceItReadsAgain) {
    constexpr DWORD busy_ms = 12000;
    ctrl_let_go_at_a_late_program([](LateReader& program) { program.busy_for(busy_ms); });
}

// The same while the program answers all along but reads nothing, as one does that waits for a window of another
// program, or finds its own messages waiting each time it looks. Before, Ctrl was pressed and let go again three times
// on the display within a few rounds of answers, and the test failed as above.
TEST(HostKeyboard, AModifierLetGoWhileTheProgramInFrontAnswersWithoutReadingIsUpOnceItReads) {
    constexpr int answers_while_late = 24;
    ctrl_let_go_at_a_late_program([](LateReader& program) { program.reads_late_from_now(answers_while_late); });
}

}  // namespace
}  // namespace kov::test
