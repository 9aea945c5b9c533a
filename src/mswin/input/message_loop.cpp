#include "mswin/input/message_loop.h"

#include <cstdlib>
#include <optional>

#include "mswin/context.h"
#include "mswin/input/keyboard.h"
#include "mswin/input/mouse.h"
#include "mswin/input/type_ahead.h"
#include "mswin/input/virtual_keys.h"
#include "mswin/menus/native_menus.h"
#include "mswin/screens/screen_window.h"
#include "mswin/services/output_window.h"
#include "mswin/services/status_times.h"
#include "mswin/shell/mdi_client.h"
#include "mswin/shell_hooks.h"
#include "px/forms/form.h"
#include "px/input/queue.h"
#include "runtime/boundary.h"
#include "runtime/scope_guard.h"
#include "screen/dialogue/control_strings.h"
#include "screen/keys/key_translator.h"

namespace kov {
namespace {

// Undocumented: the timer that blinks the caret.
constexpr UINT system_timer_message = 0x118;

struct MessageFilter {
    bool consumes(MSG& message) const { return function && function(&message, user_data) != 0; }

    sm_mw_message_filter function = nullptr;
    void* user_data = nullptr;
};

MessageFilter application_filter;
MessageFilter control_filter;

bool is_keyboard_message(const MSG& message) { return message.message >= WM_KEYFIRST && message.message < WM_UNICHAR; }

constexpr UINT last_message = ~0U;

// Keys set aside stand where they stood in the window system's queue: behind the messages posted there, such as the
// character that translating the key before them gave. While keys are held, only a posted key that may pass goes
// before them. Should a posted key that was shown be gone when it is taken, the next key set aside is taken, never
// the copy of the one shown, which would be handled twice.
bool peek_set_aside(MSG& message, UINT removal) {
    if (!mw_type_ahead_held())
        return mw_peek_posted(message, 0, last_message, removal) || mw_type_ahead_next_set_aside(message, removal);
    MSG posted;
    if (mw_peek_posted(posted, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE)) {
        if (!mw_type_ahead_passes(posted)) return false;
        if ((removal & PM_REMOVE) == 0) {
            message = posted;
            return true;
        }
        if (mw_peek_posted(message, WM_KEYFIRST, WM_KEYLAST, removal)) return true;
    }
    return mw_type_ahead_next_set_aside(message, removal);
}

// Messages that the frame and the screens' windows take from outside the screen manager's own work: sent by another
// thread, or taken while the pump looks for a message or waits for one, as the window system hands over its own (the
// activations of a switch between programs) and those sent to the program. What the screen manager's work sends them
// itself is not counted, or each of its turns would wake the next wait.
unsigned taken_from_outside = 0;
// As many as had been taken when a waiting drain last handed the screen manager its turn.
unsigned outside_seen = 0;
// While the pump looks for a message or waits for one.
bool looking = false;

bool is_key(const MSG& message) { return message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST; }

bool input_besides_keys_waiting() {
    MSG message;
    constexpr UINT look = PM_NOREMOVE | PM_QS_INPUT;
    return PeekMessageA(&message, nullptr, 0, WM_KEYFIRST - 1, look) ||
           PeekMessageA(&message, nullptr, WM_KEYLAST + 1, last_message, look);
}

// While keys are held: the next message that is no key, in the window system's order. Looked for in the two ranges
// on either side of the keys, the mouse's messages on a window's frame would go before those on its client that came
// first (a press on a caption would begin a drag that then took an earlier move, and put the window where the pointer
// had been), and painting before what was posted. So a key at the head of the queue, with input behind it, is set
// aside with the keys after it, where they wait as they did in the queue.
bool peek_besides_keys(MSG& message, UINT removal) {
    while (PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE)) {
        if (!is_key(message)) {
            if ((removal & PM_REMOVE) == 0) return true;
            // It stays the first of its kind: what comes meanwhile comes behind it.
            if (PeekMessageA(&message, nullptr, message.message, message.message, removal)) return true;
        } else if (!input_besides_keys_waiting() || !mw_type_ahead_set_aside()) {
            break;
        }
    }
    // Behind a key with no input after it: painting and timers; what was posted behind a key posted. Input is left
    // out of the look: the window system would examine each mouse message that waits, hit testing it again, only to
    // find what the look above found: that no input waiting there may be handled before the held keys.
    constexpr UINT besides_input = PM_QS_POSTMESSAGE | PM_QS_PAINT | PM_QS_SENDMESSAGE;
    return PeekMessageA(&message, nullptr, 0, WM_KEYFIRST - 1, removal | besides_input) ||
           PeekMessageA(&message, nullptr, WM_KEYLAST + 1, last_message, removal | besides_input);
}

// The next message that may be handled now. While keys are held, a key waits with all typed after it.
bool peek(MSG& message, UINT removal) {
    const ScopedValue look(looking, true);
    mw_type_ahead_watch_cancel_key();
    mw_type_ahead_restore_keyboard();
    if (!mw_type_ahead_held()) {
        if (mw_type_ahead_keys_set_aside()) return peek_set_aside(message, removal);
        return PeekMessageA(&message, nullptr, 0, 0, removal) != 0;
    }
    if (peek_besides_keys(message, removal)) return true;
    if (mw_type_ahead_keys_set_aside()) return peek_set_aside(message, removal);
    return PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE) && mw_type_ahead_passes(message) &&
           (removal == PM_NOREMOVE || PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, removal));
}

// As GetMessage, but a message that the frame or a screen's window has taken from outside since the screen manager's
// last turn ends the wait too, with no message: false then. Such a message is taken within the wait, or in a look
// before it; a wait for a posted message alone would leave what it asked for (the caret placed again, a packet it
// queued) until the next message came.
bool wait_for_message(MSG& message) {
    if (!mw_type_ahead_held()) {
        mw_type_ahead_restore_keyboard();
        if (mw_type_ahead_keys_set_aside()) {
            peek_set_aside(message, PM_REMOVE);
            return true;
        }
    }
    // Only what arrives after a look wakes the wait, so keys that are held do not keep it busy.
    while (!peek(message, PM_REMOVE)) {
        if (taken_from_outside != outside_seen) return false;
        mw_owned_windows_to_front();
        const ScopedValue wait(looking, true);
        MsgWaitForMultipleObjects(0, nullptr, FALSE, INFINITE, QS_ALLINPUT);
    }
    return true;
}

bool message_pending() {
    MSG message;
    return peek(message, PM_NOREMOVE);
}

bool is_input_message(const MSG& message) {
    return (message.message >= WM_KEYFIRST && message.message <= WM_KEYLAST) ||
           (message.message >= WM_MOUSEFIRST && message.message <= WM_MOUSELAST);
}

// Some input acts at once: a click in a control, an accelerator. So input waits in the window system until the
// screen manager has read all that came before it, or it would overtake that.
bool may_take_next_message() {
    MSG message;
    return peek(message, PM_NOREMOVE) && (px_inq_empty() || !is_input_message(message));
}

bool frame_takes_keys() {
    return IsWindow(mw_context().frame_wnd) && IsWindow(mw_context().client_wnd) && GetActiveWindow() != nullptr;
}

bool is_accelerator(MSG& message) {
    const ShellContext& context = mw_context();
    if (!current_screen || !px_screen_is_hidden(*current_screen)) {
        // The active window is always one of this thread's.
        HWND target = GetParent(GetActiveWindow()) == context.client_wnd ? context.frame_wnd : GetActiveWindow();
        if (TranslateAcceleratorA(target, context.accelerators, &message)) return true;
    }
    return !mw_screen_takes_control_tab(message) && TranslateMDISysAccel(context.client_wnd, &message);
}

// Keys that belong to the frame and the screen manager even while a control has the focus.
bool bypasses_control(const MSG& message) {
    switch (message.message) {
        case WM_SYSKEYDOWN:
        case WM_SYSKEYUP:
        case WM_SYSCHAR: return true;  // with Alt, Alt+F4 among them
        case WM_CHAR: return message.wParam == VK_ESCAPE;
        case WM_KEYDOWN:
        case WM_KEYUP: break;
        default: return false;
    }
    const int key = static_cast<int>(message.wParam);
    if (key == VK_MENU || key == VK_ESCAPE) return true;
    if (key < VK_F1 || key > VK_F24) return false;
    VirtualModifiers modifiers;
    modifiers.set(VirtualModifier::shift, GetKeyState(VK_SHIFT) < 0);
    modifiers.set(VirtualModifier::control, GetKeyState(VK_CONTROL) < 0);
    KeyTranslator translator;
    std::optional<int> logical;
    for (const char byte : virtual_key_sequence(key, modifiers)) {
        if (const KeyTranslator::Result result = translator.key_translate(static_cast<unsigned char>(byte));
            result.key) {
            logical = result.key;
        }
    }
    return logical && app_lookup_ctrl(*logical).has_value();
}

// True when the control's filter has dealt with the message.
bool offered_to_control(MSG& message) {
    if (!control_filter.function || bypasses_control(message)) return false;
    switch (static_cast<ControlFilterAnswer>(control_filter.function(&message, control_filter.user_data))) {
        case ControlFilterAnswer::consumed: return true;
        case ControlFilterAnswer::dispatch:
            TranslateMessage(&message);
            DispatchMessageA(&message);
            return true;
        default: return false;
    }
}

void process(MSG& message) {
    if (application_filter.consumes(message) || offered_to_control(message)) return;
    if (is_keyboard_message(message) && !frame_takes_keys()) {
        TranslateMessage(&message);
        DispatchMessageA(&message);
        return;
    }
    if (is_keyboard_message(message) && is_accelerator(message)) return;
    if (!mw_hooks.toolbars_pre_translate(message) && !mw_translate_key(message)) DispatchMessageA(&message);
}

// A press may begin a loop of the window system's own within the window that takes it, ours or another library's (a
// scroll bar, a border, a caption button held, a caption held by the right button): the status line's times go on
// there from its beginning, while the mouse rests as well.
void process_press(MSG& message) {
    using LoopTakes = StatusTimesGoOn::LoopTakes;
    const StatusTimesGoOn times(mw_press_begins_mouse_only_loop(message) ? LoopTakes::mouse_only
                                                                         : LoopTakes::every_message);
    process(message);
}

void handle(MSG& message) {
    // A change that the last message made is drawn before this one is handled: it may open the bar's menus.
    mw_frame_menu_redraw_pending();
    mw_type_ahead_handed_key_arrives(message);
    if (mw_type_ahead_take_cancel_key(message)) return;
    mw_is_press(message.message) ? process_press(message) : process(message);
    if (mw_context().has(ShellFlag::quit) && !mw_context().has(ShellFlag::exiting)) std::exit(EXIT_SUCCESS);
}

// Without `wait`, only a message that is there is handled: one that was shown may have been taken meanwhile, by a
// hook or a loop of its own, and the pump must not then wait for the next. False when no message was there.
bool mw_pump_message(bool wait) {
    MSG message{};
    for (;;) {
        if (!wait) {
            if (!peek(message, PM_REMOVE)) return false;
        } else if (!wait_for_message(message)) {
            return true;
        }
        if (message.message != system_timer_message) break;
        DispatchMessageA(&message);
        if (!wait) return true;
    }
    handle(message);
    return true;
}

// While the screen manager has read all input, any message may be taken, and one look takes it.
bool pump_message_that_may_be_taken() {
    if (px_inq_empty()) return mw_pump_message(false);
    return may_take_next_message() && mw_pump_message(false);
}

bool keys_waiting() {
    MSG message;
    return mw_type_ahead_keys_set_aside() || PeekMessageA(&message, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_NOREMOVE);
}

// Sent and posted messages, timers and painting: the user's input (keys, the mouse on the client and on the frame, raw
// input) stays in the queue.
constexpr UINT removal_besides_input = PM_REMOVE | PM_QS_SENDMESSAGE | PM_QS_POSTMESSAGE | PM_QS_PAINT;

// The next message that is no input. Input behind a key waits with it, and so do the keyboard's and the mouse's
// messages posted among it, such as the character that translating a key gave.
bool take_besides_input(MSG& message) {
    mw_type_ahead_watch_cancel_key();
    return PeekMessageA(&message, nullptr, 0, WM_KEYFIRST - 1, removal_besides_input) ||
           PeekMessageA(&message, nullptr, WM_KEYLAST + 1, WM_MOUSEFIRST - 1, removal_besides_input) ||
           PeekMessageA(&message, nullptr, WM_MOUSELAST + 1, last_message, removal_besides_input);
}

}  // namespace

bool mw_drain_messages(bool wait) {
    mw_output_show_pending();
    mw_frame_menu_redraw_pending();
    if (wait) {
        // A window that the client was held for, and that did not show, leaves it held no longer.
        mw_mdi_client_release();
        mw_frame_size_change_shown();
        sm_mw_DismissIntroPixmap();
        if (!message_pending()) {
            mw_mouse_check_release();
            mw_hooks.toolbars_idle();
        }
        mw_pump_message(true);
    }
    bool processed = wait;
    while (pump_message_that_may_be_taken()) processed = true;
    if (wait) outside_seen = taken_from_outside;
    return processed;
}

bool mw_drain_messages_leaving_keys() {
    if (!keys_waiting()) return mw_drain_messages(false);
    mw_output_show_pending();
    mw_frame_menu_redraw_pending();
    bool processed = false;
    for (MSG message{}; take_besides_input(message); processed = true) handle(message);
    return processed;
}

void mw_window_took_message() {
    if (looking || InSendMessageEx(nullptr) != ISMEX_NOSEND) ++taken_from_outside;
}

void mw_control_msg_filter_set(sm_mw_message_filter filter, void* user_data) { control_filter = {filter, user_data}; }

}  // namespace kov

sm_mw_message_filter sm_mw_install_msg_callback(sm_mw_message_filter filter, void* user_data) try {
    kov::application_filter = {filter, user_data};
    return filter;
}
KOV_BOUNDARY({})
