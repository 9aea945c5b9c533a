// The keys that the tests send through the display's keyboard. Each program reads the keyboard's state with the focus
// events of its own windows; one that was busy as the focus passed it reads that state late, after a modifier has gone
// down, and the modifier must still be down when the key comes.
#include "support/windows/host_keyboard.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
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

}  // namespace
}  // namespace kov::test
