#include "screen/input/input_loop.h"

#include <optional>

#include <kov/cursor.h>
#include <kov/events.h>
#include <kov/keys.h>
#include <kov/options.h>
#include <kov/screens.h>

#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "screen/cursor/current_field.h"
#include "screen/display/marks.h"
#include "screen/help/zoom.h"
#include "screen/input/input_state.h"
#include "screen/input/selection_keys.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/key_options.h"
#include "screen/keys/key_reader.h"
#include "screen/mouse/mouse_hook.h"
#include "screen/objects/buttons.h"

namespace kov {
namespace {

int filter_through_display(int key) { return display_hook ? send_notice(PX_EV_KEY, key) : key; }

int transmit_from_last_field(int key) {
    const screen_rec& screen = *current_screen;
    if (screen.has(ScreenFlag::menu_mode) || screen.entered.field_number != screen.field_count()) return key;
    const int bit = key == NL ? XMIT_NL : key == TAB ? XMIT_TAB : XMIT_DISABLE;
    return (option(XMIT_LAST) & bit) != 0 ? XMIT : key;
}

// A key with Alt is routed like the key alone.
int routing_of(int key) {
    if (key == HARD_ITSEL || key == HARD_HELP || key == ACTIVATE) return EXECUTE;
    if (key < 0) return RETURN;

    SplitKey label = key_split_modifiers(key_code_to_label(key));
    if (label.modifiers.has(KeyModifier::alt)) {
        label.modifiers.clear({KeyModifier::alt, KeyModifier::shift});
        key = key_normalize(key_join_modifiers(label));
    }
    return key_is_character(key) || key_is_logical(key) ? key_routing(key) : RETURN;
}

KeyResult press_if_active(ButtonOccurrence button, int& key) {
    element_rec* element = current_screen->element(button.field_number);
    if (!element || scr_is_occurrence_inactive(*current_screen, button.field_number, button.occurrence) != 0) {
        return KeyResult::unhandled;
    }
    return inp_press_button_checked(*element, button.occurrence, key);
}

KeyResult default_or_cancel_key(int& key) {
    const element_rec* element = scr_current_element();
    const bool on_button = element && element->field->widget_kind == WidgetKind::push_button;
    KeyResult result = KeyResult::unhandled;
    if (key == NL && !on_button) {
        result = press_if_active(current_screen->default_button, key);
    } else if (key == EXIT) {
        result = press_if_active(current_screen->cancel_button, key);
    }
    inp_last_key = key;
    return result;
}

KeyResult entered_field_key(int& key) {
    return inp_field_key_handler && scr_current_element() ? inp_field_key_handler(key) : KeyResult::unhandled;
}

KeyResult ask_handlers(int& key) {
    const CursorWatch watch;
    for (const KeyHandler handler :
         {default_or_cancel_key, inp_tab_card_key, entered_field_key, inp_common_key_action}) {
        // A key that has closed its screen on the way does not go on to another.
        if (!watch.screen()) return KeyResult::consumed;
        if (const KeyResult result = handler(key); result != KeyResult::unhandled) return result;
    }
    return KeyResult::unhandled;
}

std::optional<KeyResult> ask_mouse(int& key) {
    if (!mouse_hook) return std::nullopt;
    switch (static_cast<ClickResult>(mouse_hook(MouseRequest::click, &key))) {
        case ClickResult::handled: return KeyResult::handled;
        case ClickResult::replaced: sm_ungetkey(key); return KeyResult::consumed;
        case ClickResult::consumed: return KeyResult::consumed;
        default: return std::nullopt;
    }
}

// Acts on a key as its routing says. True when it goes back to the caller.
bool process_key(int& key) {
    const int routing = routing_of(key);
    if ((routing & EXECUTE) == 0) return (routing & RETURN) != 0;

    const std::optional<KeyResult> clicked = ask_mouse(key);
    switch (clicked ? *clicked : ask_handlers(key)) {
        case KeyResult::refused: sm_bel(); return false;
        case KeyResult::consumed: return false;
        case KeyResult::returned: return true;
        case KeyResult::handled:
            if (current_screen) current_screen->flags.set(ScreenFlag::cursor_moved);
            break;
        case KeyResult::unhandled: break;
    }
    return (routing & RETURN) != 0;
}

int read_keys(ScreenHandle origin, bool strict) {
    const auto screen_gone = [=] { return inp_sync_field_entry(origin, strict) == SyncResult::screen_gone; };
    const auto give_back = [](int key) {
        if (key != 0) sm_ungetkey(key);
        return int{FORM_GONE};
    };

    while (!screen_gone()) {
        int key = key_remap(key_get_unmapped());
        inp_last_key = key;
        // Timers and key hooks have run during the wait.
        if (screen_gone()) return give_back(key);

        const CursorWatch watch;
        key = filter_through_display(key);
        // A packet may move the cursor and then stand for a key on the field it went to.
        if (key != 0 && display_hook && !watch.element() && screen_gone()) return give_back(key);
        if (!current_screen) break;

        key = transmit_from_last_field(key);
        if (process_key(key)) return key;
    }
    return FORM_GONE;
}

int inp_key_loop(int mode) {
    if (!current_screen) return filter_through_display(sm_getkey());
    if (sm_mnutogl(mode & ~IN_FORM_MASK) < 0) return -1;

    inp_forget_synchronisation();
    const int key = read_keys((mode & IN_FORM_MASK) != 0 ? current_screen->handle : 0, (mode & IN_FORM_CHANGE) != 0);

    if (current_screen && current_screen->has(ScreenFlag::menu_mode) && option(IN_SUBMENU) == 0) sm_submenu_close();
    inp_disable_field_key_tables();
    inp_forget_synchronisation();
    return key;
}

bool closes_zoom_window(int key) {
    return (key == CLWIN || key == EXIT || key == XMIT || key == close_application_key) && current_screen &&
           current_screen->has(ScreenFlag::zoom_window);
}

}  // namespace
}  // namespace kov

using namespace kov;

int sm_input(int mode) try {
    scr_zoom_refresh();
    inp_move_reason = K_NORMAL;
    int key = inp_key_loop(mode);
    while (closes_zoom_window(key)) {
        zoom_close_on_key();
        key = inp_key_loop(mode);
    }
    scr_zoom_sync_cursor();
    return key;
}
KOV_BOUNDARY(-1)

int sm_mnutogl(int how) try {
    if (!current_screen || how < IN_AUTO || how > IN_TOGL) return -1;

    const int previous = current_screen->has(ScreenFlag::menu_mode) ? IN_MENU : IN_DATA;
    if (how != IN_AUTO && how != previous) {
        current_screen->flags.set(ScreenFlag::menu_mode, previous == IN_DATA);
        if (element_rec* element = scr_current_element()) scr_mark_field_changed(*element);
    }
    return previous;
}
KOV_BOUNDARY(-1)
