#include "mswin/input/type_ahead.h"

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

#include "mswin/context.h"
#include "mswin/input/cancel_key.h"
#include "px/input/queue.h"
#include "runtime/memory.h"

namespace kov {
namespace {

// A key-down message's flags for one press of Esc: repeat count 1, its scan code.
constexpr LPARAM escape_press = 0x00010001;

using KeyboardState = std::array<BYTE, 256>;

KeyboardState keyboard_state() {
    KeyboardState keys{};
    GetKeyboardState(keys.data());
    return keys;
}

// A key taken from the window system's queue before a loop of the system's could read it.
struct SetAsideKey {
    MSG message;
    KeyboardState keys;  // as it was once the key had been read
};

struct Holds {
    std::vector<ScreenHandle> windows;  // innermost last
    DWORD started = 0;                  // the tick count at which the outermost began
    bool cancel_key_refused = false;    // another program has Esc: it works the Cancel only as the first key waiting
    // The press of Esc that went to the Cancel is still down: its repeats are its own, also once the window has gone.
    bool cancel_press_down = false;
    std::deque<SetAsideKey> set_aside;       // oldest first
    std::optional<SetAsideKey> handed;       // posted to a dialog's loop, and not read yet
    std::optional<KeyboardState> live_keys;  // the keyboard's state while those keys are read again
    bool dragging_progress = false;          // the user drags the window that only shows progress
    // The tick count at which a dialog, box, menu or drag of the system's began its loop, until the program's own loop
    // looks again: unknown while no such loop runs, or none began for the one that runs.
    std::optional<DWORD> loop_began;
    bool cancel_after_loop = false;  // the Cancel taken there, for the screen manager's next look
};

Holds& holds() { return immortal<Holds>(); }

// A key typed before the window opened was typed before it settled too.
bool settled(DWORD since) {
    return static_cast<LONG>(since - holds().started) >= static_cast<LONG>(type_ahead_settling_time);
}

// A shown screen opened above the window that only shows progress, such as a question a report asks, reads keys.
bool reader_above_hold() {
    return current_screen && current_screen->handle > holds().windows.back() &&
           !current_screen->has(ScreenFlag::window_hidden);
}

void set_cancel_key(bool wanted) {
    Holds& state = holds();
    if (wanted == mw_cancel_key_taken() || (wanted && state.cancel_key_refused)) return;
    if (!wanted) {
        mw_let_cancel_key_go();
    } else if (!mw_take_cancel_key()) {
        state.cancel_key_refused = true;
    }
}

bool is_escape_press(const MSG& message) {
    return (message.message == WM_KEYDOWN || message.message == WM_CHAR) && message.wParam == VK_ESCAPE;
}

// The window's Cancel is queued and not read yet: a further Esc is the same key repeating, or pressed again before
// the window could answer. Read, it would close the window behind.
bool cancel_waiting() { return !px_inq_empty() && px_inq_last_written() == VK_ESCAPE; }

// Follows the press of Esc that went to the Cancel until it is let go (or, should the release have gone elsewhere,
// another key is pressed). True for a repeat of it, which is dropped: read once the window had gone, it would close
// the one behind. Repeats are known by this alone: one taken as the hot key may not have been marked as a key down.
bool is_repeat_of_cancel_press(const MSG& message) {
    Holds& state = holds();
    if (message.message != WM_KEYDOWN && message.message != WM_KEYUP) return false;
    if (message.wParam != VK_ESCAPE || message.message == WM_KEYUP) {
        state.cancel_press_down = false;
        return false;
    }
    return state.cancel_press_down;
}

bool posted_message_waiting() { return (HIWORD(GetQueueStatus(QS_POSTMESSAGE)) & QS_POSTMESSAGE) != 0; }

bool is_same_message(const MSG& one, const MSG& other) {
    return one.hwnd == other.hwnd && one.message == other.message && one.wParam == other.wParam &&
           one.lParam == other.lParam && one.time == other.time;
}

}  // namespace

bool mw_peek_posted(MSG& message, UINT first, UINT last, UINT removal) {
    // A look misses a posted message only when it handled a message sent meanwhile, so a few looks find it. The bound
    // is for a posted message outside [first, last], which keeps the queue's mark of posted messages set.
    constexpr int looks = 8;
    for (int look = 0; look < looks; ++look) {
        if (PeekMessageA(&message, nullptr, first, last, removal | PM_QS_POSTMESSAGE)) return true;
        if (!posted_message_waiting()) return false;
    }
    return false;
}

void mw_hold_type_ahead(ScreenHandle window) {
    Holds& state = holds();
    if (state.windows.empty()) state.started = GetTickCount();
    state.windows.push_back(window);
}

void mw_release_type_ahead(ScreenHandle window) {
    Holds& state = holds();
    if (const auto found = std::ranges::find(state.windows, window); found != state.windows.end()) {
        state.windows.erase(found);
    }
    if (!state.windows.empty()) return;
    set_cancel_key(false);
    state.cancel_key_refused = false;
}

bool mw_type_ahead_held() { return !holds().windows.empty() && !reader_above_hold(); }

bool mw_type_ahead_passes(const MSG& message) {
    switch (message.message) {
        case WM_KEYUP:
        case WM_SYSKEYUP: return true;
        case WM_KEYDOWN:
        case WM_CHAR:
            // The first key waiting for the window, Esc closes it whenever it was typed. An Enter typed before the
            // window settled was meant for what the user saw before it.
            return message.wParam == VK_ESCAPE || (message.wParam == VK_RETURN && settled(message.time));
        default: return false;
    }
}

void mw_type_ahead_watch_cancel_key() {
    Holds& state = holds();
    state.loop_began.reset();
    if (std::exchange(state.cancel_after_loop, false) && !state.windows.empty() && !cancel_waiting())
        px_inq_put(VK_ESCAPE);
    // Only while this program is active: the key is taken from every program.
    set_cancel_key(mw_type_ahead_held() && settled(GetTickCount()) && mw_program_in_front());
}

bool mw_type_ahead_take_cancel_key(const MSG& message) {
    if (is_repeat_of_cancel_press(message)) return true;
    if (is_escape_press(message)) {
        if (!mw_type_ahead_held()) return false;
        if (cancel_waiting()) return true;
        // It goes on to the window's Cancel.
        if (message.message == WM_KEYDOWN) holds().cancel_press_down = true;
        return false;
    }
    if (!mw_is_cancel_key(message)) return false;
    if (!holds().windows.empty() && !cancel_waiting()) {
        // Pressed for a window that has gone since, it would close the one behind.
        px_inq_put(VK_ESCAPE);
        holds().cancel_press_down = true;
    }
    return true;
}

bool mw_type_ahead_in_modal_loop(const MSG& message) {
    set_cancel_key(false);
    if (is_repeat_of_cancel_press(message)) return true;
    if (!mw_is_cancel_key(message)) return false;
    // Pressed before the loop began, as a box came up over the window that only shows progress, it was typed for that
    // window, as the keys set aside were: it is the window's Cancel, read once the loop has ended, and nothing of the
    // loop's. Pressed since, it is the loop's own, given back: it ends a drag as well, and for the drag of the progress
    // window it is also the Cancel.
    Holds& state = holds();
    if (state.loop_began && static_cast<LONG>(message.time - *state.loop_began) < 0) {
        // A box's answer comes in the input queue once it has gone, before the Cancel.
        state.cancel_after_loop = !state.windows.empty();
        state.cancel_press_down = true;
        return true;
    }
    if (state.dragging_progress && !cancel_waiting()) {
        px_inq_put(VK_ESCAPE);
        state.cancel_press_down = true;
    }
    PostMessageA(GetFocus(), WM_KEYDOWN, VK_ESCAPE, escape_press);
    return true;
}

void mw_type_ahead_loop_begins() {
    holds().loop_began = GetTickCount();
    mw_type_ahead_set_aside();
}

bool mw_type_ahead_set_aside() {
    Holds& state = holds();
    const size_t before = state.set_aside.size();
    MSG message;
    while (mw_type_ahead_held() && PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE))
        state.set_aside.push_back({message, keyboard_state()});
    // With the hold over, a dialog or menu about to run is handed the keys set aside: its loop wakes to take the first.
    if (!state.set_aside.empty() && !mw_type_ahead_held()) PostMessageA(nullptr, WM_NULL, 0, 0);
    return state.set_aside.size() != before;
}

bool mw_type_ahead_keys_set_aside() { return !holds().set_aside.empty(); }

bool mw_type_ahead_next_set_aside(MSG& message, UINT removal) {
    Holds& state = holds();
    if (state.set_aside.empty()) return false;
    if (mw_type_ahead_held() && !mw_type_ahead_passes(state.set_aside.front().message)) return false;
    message = state.set_aside.front().message;
    // As the window system does for the keys in its queue, the window with the focus now is the one that gets it.
    message.hwnd = GetFocus() ? GetFocus() : GetActiveWindow();
    if ((removal & PM_REMOVE) == 0) return true;

    // Translated and handled now, it sees the keyboard as it was when it was typed.
    if (!state.live_keys) state.live_keys = keyboard_state();
    KeyboardState keys = state.set_aside.front().keys;
    state.set_aside.pop_front();
    SetKeyboardState(keys.data());
    return true;
}

void mw_type_ahead_drag_begins(ScreenHandle screen) {
    Holds& state = holds();
    state.dragging_progress = !state.windows.empty() && state.windows.back() == screen;
    mw_type_ahead_loop_begins();
}

void mw_type_ahead_drag_ends(ScreenHandle screen) {
    Holds& state = holds();
    const bool was_dragging = std::exchange(state.dragging_progress, false);
    // The key that ended the drag was the last that the drag's loop read.
    if (!was_dragging || state.windows.empty() || state.windows.back() != screen || GetKeyState(VK_ESCAPE) >= 0 ||
        cancel_waiting())
        return;
    px_inq_put(VK_ESCAPE);
    state.cancel_press_down = true;
}

void mw_type_ahead_restore_keyboard() {
    Holds& state = holds();
    if (!state.set_aside.empty() || state.handed || !state.live_keys) return;
    SetKeyboardState(state.live_keys->data());
    state.live_keys.reset();
}

bool mw_type_ahead_handed_key_arrives(const MSG& message) {
    Holds& state = holds();
    if (!state.handed) return false;
    const MSG& handed = state.handed->message;
    if (message.hwnd != handed.hwnd || message.message != handed.message || message.wParam != handed.wParam ||
        message.lParam != handed.lParam) {
        return false;
    }
    SetKeyboardState(state.handed->keys.data());
    state.handed.reset();
    // Once the dialog has handled it, the loop wakes to take the next.
    PostMessageA(nullptr, WM_NULL, 0, 0);
    return true;
}

void mw_type_ahead_feed_loop(const MSG& message) {
    Holds& state = holds();
    if (mw_type_ahead_handed_key_arrives(message)) return;
    mw_type_ahead_restore_keyboard();
    if (state.set_aside.empty() || mw_type_ahead_held()) return;
    // The key handed last is still on its way, or the character it gave waits: the next goes behind them. A menu's
    // loop shows its filter a message before taking it: once that is the character, the next goes behind it, or the
    // keys typed later would overtake it whenever the character leaves the menu open.
    MSG waiting;
    if (mw_peek_posted(waiting, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) && !is_same_message(waiting, message)) return;
    HWND target = GetFocus() ? GetFocus() : GetActiveWindow();
    if (!target) return;
    SetAsideKey next = state.set_aside.front();
    state.set_aside.pop_front();
    next.message.hwnd = target;
    if (!state.live_keys) state.live_keys = keyboard_state();
    // None handed before is still on its way: its window went. One that cannot be posted is lost, as from a full
    // queue.
    state.handed.reset();
    if (PostMessageA(target, next.message.message, next.message.wParam, next.message.lParam)) state.handed = next;
}

}  // namespace kov
