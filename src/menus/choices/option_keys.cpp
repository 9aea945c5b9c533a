// The keys of option menus and combo boxes, and the loop that runs while a list is dropped down.
#include <kov/cursor.h>

#include "menus/choices/chooser.h"
#include "menus/choices/list_window.h"
#include "runtime/display_hook.h"
#include "screen/input/key_result.h"
#include "screen/keys/key_codes.h"

namespace kov {
namespace {

// How the dropped-down list ends. `handled` with key 0 means that a choice was accepted.
struct Ending {
    KeyResult result;
    int key;

    bool accepts() const { return result == KeyResult::handled && key == 0; }
};

constexpr Ending accepted{KeyResult::handled, 0};

std::optional<Ending> ending_for(int key) {
    switch (key) {
        case CLWIN:
        case EXIT: return Ending{KeyResult::consumed, key};
        case CLAPP: return Ending{KeyResult::returned, key};
        case XMIT:
        case NL:
        case ACTIVATE: return accepted;
        case TAB:
        case BACK: return Ending{KeyResult::unhandled, key};
        default: break;
    }
    if (key <= last_logical_key) return std::nullopt;
    sm_ungetkey(key);
    return Ending{KeyResult::handled, key};
}

// The key by which Chooser::step moves; 0 for a key that the native list ignores.
int step_key_for(int key) {
    switch (key) {
        case ' ':
        case RARR: return DARR;
        case BKSP:
        case LARR: return UARR;
        case DARR:
        case UARR:
        case SPGU:
        case SPGD: return key;
        default: return key_is_character(key) ? key : 0;
    }
}

Ending read_native_list(Chooser& chooser) {
    for (;;) {
        const int key = send_notice(PX_EV_KEY, sm_getkey());
        const element_rec* const element = chooser.element();
        if (!element || element->field->owner != current_screen) return *ending_for(CLWIN);
        if (const std::optional<Ending> ending = ending_for(key)) return *ending;
        if (const int step = step_key_for(key); step != 0 && !chooser.step(step)) sm_bel();
    }
}

Ending run_native_list(Chooser& chooser) {
    if (send_notice(PX_EV_OPTMENU_OPEN, true, chooser.element()) == 0) return {KeyResult::handled, OPTDN};
    send_notice(PX_EV_OPTMENU_SELECT, chooser.index(), chooser.element());
    const Ending ending = read_native_list(chooser);
    if (element_rec* const element = chooser.element()) {
        if (ending.accepts() || ending.result == KeyResult::unhandled) send_notice(PX_EV_FIELD_MARK, 0, element);
        send_notice(PX_EV_OPTMENU_OPEN, false, element);
    }
    return ending;
}

Ending run_list_window(Chooser& chooser, int opening_key) {
    ListWindow window(chooser);
    if (!window.is_open()) return {KeyResult::unhandled, opening_key};
    for (;;) {
        const int key = window.read_key();
        const std::optional<Ending> ending = key_is_character(key) ? accepted : ending_for(key);
        if (!ending) continue;
        if (ending->accepts()) window.accept();
        return *ending;
    }
}

KeyResult drop_down(Chooser& chooser, int& key) {
    Ending ending = display_hook ? run_native_list(chooser) : run_list_window(chooser, key);
    const element_rec* const element = chooser.element();
    if (ending.accepts() && element && !element->bits.has(ElementBit::no_auto_tab))
        ending = {KeyResult::unhandled, TAB};
    key = ending.key;
    return ending.result;
}

KeyResult handle_key(Chooser& chooser, int& key) {
    switch (key) {
        case ZOOM:
        case OPTDN: return drop_down(chooser, key);
        case ACTIVATE: return KeyResult::handled;
        case DELE: sm_bel(); return KeyResult::consumed;
        default:
            if (chooser.step(key)) return KeyResult::handled;
            sm_bel();
            return KeyResult::consumed;
    }
}

// A combo box leaves the keys that edit its text to the text field's handler.
bool wants_key(const field_rec& field, int key) {
    if (key == ZOOM || key == OPTDN || key == ACTIVATE) return true;
    return field.widget_kind == WidgetKind::option_menu &&
           (key == DELE || key == DARR || key == UARR || (key != 0 && key_is_character(key)));
}

}  // namespace

int menu_opt_key(int& key) {
    constexpr int not_consumed = static_cast<int>(KeyResult::unhandled);
    const element_rec* const current = current_screen ? current_screen->current_element : nullptr;
    if (!current || !wants_key(*current->field, key)) return not_consumed;
    const WidgetPlace place(*current);
    const option_menu_list* const list = menu_opt_build_list(*current->field, false);
    if (!list || !place.element()) return not_consumed;

    Chooser chooser(*place.element(), *list);
    const KeyResult result = handle_key(chooser, key);
    if (const element_rec* const element = place.element()) menu_opt_free_list(*element->field, false);
    return static_cast<int>(result);
}

}  // namespace kov
