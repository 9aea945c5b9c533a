#include "screen/keys/key_actions.h"

#include <kov/cursor.h>

#include "kpl/trace/trace_hook.h"
#include "menus/menu/character_menus.h"
#include "menus/menu/manager.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "screen/dialogue/print_display.h"
#include "screen/keys/key_options.h"
#include "screen/keys/key_reader.h"

namespace kov {
namespace {

bool is_executed(int key) { return (key_routing(key) & EXECUTE) != 0; }

bool dialog_is_current() {
    return current_screen && current_screen->has(ScreenFlag::dialog) && !current_screen->has(ScreenFlag::display_only);
}

// A dialog keeps every menu but its own from the keyboard.
bool accelerators_apply() {
    if (!inp_input_state.empty()) return false;
    if (!dialog_is_current()) return true;
    const menu_install_rec* own = menu_install_of(*current_screen);
    return own && menu_bar_scope() == MNS_SCREEN && own == menu_bar_install();
}

int run_menu_bar() {
    const bool possible = menu_char_enabled && menu_bar_install() && inp_input_state.empty() && !dialog_is_current();
    return possible ? menu_char_run_bar() : 0;
}

int run_popup_menu() {
    menu_popup_request.pending = false;
    if (menu_char_enabled) return menu_char_run_popup();
    if (menu_manager_active) send_notice(PX_EV_MENU_POPUP);
    return 0;
}

}  // namespace

int key_offer_to_menus(int key) {
    if (accelerators_apply()) key = menu_try_accelerator(key);

    if (key == MNBR && is_executed(key)) return run_menu_bar();
    if (key == POPUP_MENU) return run_popup_menu();
    if (key == SFTS && is_executed(key)) {
        menu_toggle_menu_bar_key(key);
        return 0;
    }
    return key_soft_to_function(key).value_or(key);
}

bool key_perform_built_in(int key, int keys_waiting) {
    if (key != DBUG && key != REFR && key != LP && key != INS && key != ADDM && key != SFTS) return true;

    if (is_executed(key)) {
        switch (key) {
            case DBUG: trace_event(TraceClass::debug_key, 0, nullptr, keys_waiting); break;
            case REFR: sm_rescreen(); break;
            case LP: scr_print_display(); break;
            case INS: inp_toggle_insert_mode(); break;
            case ADDM: key_toggle_select_mode(); break;
            default: menu_toggle_menu_bar_key(key); break;
        }
    }
    return (key_routing(key) & RETURN) != 0;
}

}  // namespace kov
