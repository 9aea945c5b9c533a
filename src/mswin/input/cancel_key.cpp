#include "mswin/input/cancel_key.h"

#include <atomic>
#include <system_error>
#include <thread>

#include "mswin/boundary.h"
#include "runtime/memory.h"

namespace kov {
namespace {

constexpr int cancel_hot_key = 1;  // our id among the watching thread's hot keys
// Asks the watching thread to take Esc (wparam 1) or let it go (0).
constexpr UINT take_or_let_go = WM_APP;
// A key-down message's flags for one press of Esc: repeat count 1, its scan code.
constexpr LPARAM escape_press = 0x00010001;
// And for its release: the key was down, and goes up.
constexpr LPARAM escape_release = static_cast<LPARAM>(0xC0010001);

// A press is given to the program that is in front as it is made. Where the program's own thread took the hot key, it
// would see only which program is in front when it next looks at its messages: a busy program could be brought back in
// front before then, and the window system need not tell it that it went behind meanwhile. So a thread that does
// nothing else takes it, at once.
class Watcher {
public:
    // On the program's thread. False where the thread cannot start.
    bool started() {
        if (thread_.joinable()) return true;
        program_thread_ = GetCurrentThreadId();
        if (!answered_) answered_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
        if (!answered_) return false;
        try {
            thread_ = std::thread([this] { watch(); });
        } catch (const std::system_error&) {
            return false;
        }
        // Its queue is made before anything is posted to it.
        WaitForSingleObject(answered_, INFINITE);
        return true;
    }

    // On the program's thread: the watching thread takes Esc or lets it go, and has by the time this returns.
    bool take(bool wanted) {
        if (!started()) return false;
        PostThreadMessageA(thread_id_, take_or_let_go, wanted ? 1 : 0, 0);
        WaitForSingleObject(answered_, INFINITE);
        return taken_;
    }

    bool taken() const { return taken_; }

private:
    // Never ends: the program's end takes the thread with it while it waits.
    void watch() {
        MSG message;
        PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE);
        thread_id_ = GetCurrentThreadId();
        SetEvent(answered_);
        while (GetMessageA(&message, nullptr, 0, 0) > 0) {
            mw_within_boundary([&] {
                if (message.message == take_or_let_go) {
                    set(message.wParam != 0);
                    SetEvent(answered_);
                } else if (message.message == WM_HOTKEY && message.wParam == cancel_hot_key) {
                    pressed(message);
                }
            });
        }
    }

    void set(bool wanted) {
        if (wanted == taken_) return;
        if (wanted) {
            taken_ = RegisterHotKey(nullptr, cancel_hot_key, 0, VK_ESCAPE) != FALSE;
        } else {
            UnregisterHotKey(nullptr, cancel_hot_key);
            taken_ = false;
        }
    }

    // The press goes to the program in front now, as the window system would have given it. To another program it goes
    // as key messages, with the key let go, straight to its window with the keyboard: handed back to the window system
    // as input, it would go to whichever program is in front by the time the window system takes it.
    void pressed(const MSG& press) {
        HWND front = GetForegroundWindow();
        if (front && GetWindowThreadProcessId(front, nullptr) == program_thread_) {
            PostThreadMessageA(program_thread_, WM_HOTKEY, press.wParam, press.lParam);
            return;
        }
        set(false);
        if (!front) return;
        GUITHREADINFO keyboard{.cbSize = sizeof(GUITHREADINFO)};
        const DWORD thread = GetWindowThreadProcessId(front, nullptr);
        HWND target = GetGUIThreadInfo(thread, &keyboard) && keyboard.hwndFocus ? keyboard.hwndFocus : front;
        PostMessageA(target, WM_KEYDOWN, VK_ESCAPE, escape_press);
        PostMessageA(target, WM_KEYUP, VK_ESCAPE, escape_release);
    }

    DWORD program_thread_ = 0;
    std::atomic<DWORD> thread_id_ = 0;
    HANDLE answered_ = nullptr;  // set as the thread has made its queue, and as it has done what it was asked
    std::atomic<bool> taken_ = false;
    std::thread thread_;
};

Watcher& watcher() { return immortal<Watcher>(); }

}  // namespace

bool mw_take_cancel_key() { return watcher().take(true); }

void mw_let_cancel_key_go() {
    if (watcher().taken()) watcher().take(false);
}

bool mw_cancel_key_taken() { return watcher().taken(); }

bool mw_is_cancel_key(const MSG& message) {
    return message.message == WM_HOTKEY && !message.hwnd && message.wParam == cancel_hot_key;
}

}  // namespace kov
