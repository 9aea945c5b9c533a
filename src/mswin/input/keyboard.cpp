#include "mswin/input/keyboard.h"

#include <kov/keys.h>

#include "menus/menu/manager.h"
#include "mswin/context.h"
#include "mswin/input/virtual_keys.h"
#include "mswin/menus/window_menu.h"
#include "mswin/shell_hooks.h"
#include "objects/screen.h"
#include "px/fields/editing.h"
#include "px/input/queue.h"
#include "runtime/run_mode.h"
#include "runtime/text.h"
#include "screen/keys/key_options.h"
#include "screen/objects/protection.h"

namespace kov {
namespace {

bool is_down(int virtual_key) { return GetKeyState(virtual_key) < 0; }
bool has_alt(const MSG& message) { return (HIWORD(message.lParam) & KF_ALTDOWN) != 0; }

VirtualModifiers modifiers_of(const MSG& message) {
    VirtualModifiers modifiers;
    modifiers.set(VirtualModifier::shift, is_down(VK_SHIFT));
    modifiers.set(VirtualModifier::control, is_down(VK_CONTROL));
    modifiers.set(VirtualModifier::alt, has_alt(message));
    return modifiers;
}

bool has_deletable_selection() {
    element_rec* element = current_screen ? current_screen->current_element : nullptr;
    return element && px_edit_has_selection(*element) &&
           inp_object_protection(*element, static_cast<int>(Protection::entry)) == 0;
}

// Otherwise the key is left to give its character, if it has one.
bool travels_as_virtual_key(int key, VirtualModifiers modifiers) {
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key > VK_F16) return false;
    if (key == VK_SPACE) return !modifiers.without(VirtualModifier::shift).empty();
    if (key == VK_TAB || key == VK_ESCAPE) return !modifiers.empty();
    if (key != VK_BACK && key != VK_RETURN && (key < '0' || key > VK_DIVIDE)) return true;
    // Ctrl with Alt is how many keyboards type a third character.
    return modifiers.has(VirtualModifier::control) ? modifiers.has(VirtualModifier::shift)
                                                   : modifiers.has(VirtualModifier::alt);
}

void key_down(const MSG& message) {
    const int key = static_cast<int>(message.wParam);
    const VirtualModifiers modifiers = modifiers_of(message);
    if (key == VK_CAPITAL || key == VK_NUMLOCK || key == VK_SCROLL) {
        mw_hooks.status_bar_show_lock_key(key);
    } else if (key == VK_DELETE && modifiers.empty() && has_deletable_selection()) {
        SendMessageA(mw_context().frame_wnd, WM_COMMAND, edit_delete_command, 0);
    } else if (travels_as_virtual_key(key, modifiers)) {
        for (const char byte : virtual_key_sequence(key, modifiers)) px_inq_put(static_cast<unsigned char>(byte));
    } else {
        TranslateMessage(&message);
    }
}

bool is_native_mnemonic(int key) {
    MnemonicState state = menu_mnemonic_state(key);
    if (state == MnemonicState::none) state = menu_mnemonic_state(to_lower(static_cast<char>(key)));
    return state == MnemonicState::active;
}

// The digits of the numeric pad stay with Windows, which composes characters from them.
bool is_alt_character(int key) { return (key >= '0' && key < VK_NUMPAD0) || (key >= VK_MULTIPLY && key <= VK_DIVIDE); }

// Alt+Space opens the frame's system menu, and Alt+F4 is that menu's Close. While a stacked dialog window keeps the
// frame disabled, where neither does anything, they go to the dialog's own.
HWND system_menu_owner(HWND focus) {
    const HWND frame = mw_context().frame_wnd;
    if (IsWindowEnabled(frame)) return frame;
    const HWND window = focus ? GetAncestor(focus, GA_ROOT) : nullptr;
    if (!window || window == frame || (GetWindowLongA(window, GWL_STYLE) & WS_SYSMENU) == 0) return frame;
    return window;
}

bool system_key_down(MSG& message) {
    const int key = static_cast<int>(message.wParam);
    if (key == VK_F10) {
        key_down(message);
        return true;
    }
    if (is_alt_character(key) && !is_native_mnemonic(key)) {
        mw_queue_alt_key(key);
        return false;
    }

    if (key == VK_F4 && has_alt(message)) message.hwnd = system_menu_owner(message.hwnd);
    if (key == VK_SPACE && has_alt(message)) {
        message.hwnd = system_menu_owner(message.hwnd);
        message.message = WM_SYSCOMMAND;
        message.wParam = SC_KEYMENU;
        message.lParam = VK_SPACE;
    } else {
        TranslateMessage(&message);
    }
    return false;
}

// Alt with the minus key opens the menu of the inner window that has the keyboard, also while one of its controls has
// it; the control would look for a menu of its own, and find none. True when it opened one.
bool opened_window_menu(const MSG& message) {
    constexpr WPARAM window_menu_character = '-';
    if (message.wParam != window_menu_character) return false;
    HWND client = mw_context().client_wnd;
    for (HWND window = message.hwnd; window && window != client; window = GetParent(window)) {
        if (GetParent(window) == client) return mw_open_window_menu(window);
    }
    return false;
}

}  // namespace

bool mw_translate_key(MSG& message) {
    switch (message.message) {
        case WM_KEYDOWN: key_down(message); return true;
        case WM_KEYUP: TranslateMessage(&message); return true;
        case WM_CHAR:
            if (message.wParam != VK_ESCAPE || !mw_hooks.grid_cancel_capture()) px_inq_put(LOBYTE(message.wParam));
            return true;
        case WM_SYSKEYDOWN: return system_key_down(message);
        case WM_SYSKEYUP: TranslateMessage(&message); return message.wParam == VK_F10;
        case WM_SYSCHAR: return opened_window_menu(message);
        default: return false;
    }
}

void mw_queue_alt_key(int character) {
    // Folds a letter to upper case, and a digit to the control code that applications bind.
    constexpr int fold_mask = 0x5F;
    px_inq_put(ALTA + ((character & fold_mask) - 'A') * (ALTB - ALTA));
}

void mw_queue_virtual_key(int virtual_key) {
    VirtualModifiers modifiers;
    modifiers.set(VirtualModifier::shift, is_down(VK_SHIFT));
    modifiers.set(VirtualModifier::control, is_down(VK_CONTROL));
    for (const char byte : virtual_key_sequence(virtual_key, modifiers)) px_inq_put(static_cast<unsigned char>(byte));
}

bool mw_key_dropped_in_move(const MSG& message) {
    return message.message == WM_SYSKEYDOWN || message.message == WM_SYSKEYUP || message.message == WM_SYSCHAR;
}

bool mw_screen_takes_control_tab(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_TAB || !is_down(VK_CONTROL) || has_alt(message)) {
        return false;
    }
    if (!rt_busy_flags.empty()) return false;
    const int key = is_down(VK_SHIFT) ? PCARD : NCARD;
    if (key_remap(key) != key || (key_routing(key) & RETURN) != 0) return true;
    return !stack_top || stack_top->has(ScreenFlag::has_tab_controls) || !stack_top->has(ScreenFlag::sibling);
}

}  // namespace kov
