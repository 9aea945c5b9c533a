// What the screen manager and the presentation interface ask of the menu manager.
#pragma once

#include <exception>
#include <string_view>

#include <kov/menus.h>

namespace kov {

struct field_rec;
struct menu_install_rec;
struct object_rec;
struct screen_rec;

inline constexpr const char* system_menu_script = "smsysmen";
inline constexpr const char* system_main_menu = "sm_main_menu";

// Set by sm_mncrinit6. While it is clear (a shell escape sets it aside) every menu request is refused.
inline bool menu_manager_active = false;

// The result of the last request sent as the exported calls send them (sm_menu_bar_error answers it).
inline int menu_last_result = MNERR_OK;

// Sends a request as the exported calls do: refused while the manager is not active, else its result is the last
// result. Memory that runs out is thrown, with MNERR_MALLOC as the last result.
template <typename Request>
int menu_send(Request&& request) {
    if (!menu_manager_active) return MNERR_NOT_SUPPORTED;
    try {
        return menu_last_result = request();
    } catch (const std::exception&) {
        menu_last_result = MNERR_MALLOC;
        throw;
    }
}

// Registers the KPL functions and constants of menus, option menus and the status bar.
void menu_install_kpl_names();
// Removes every install and unloads the application's scripts.
void menu_shut_down();

// A screen's or field's menu attribute holds the scripts of its location and the menu installed for it.
void menu_ensure_menu_attr(object_rec& object);
bool menu_has_menu_attr(const object_rec& object);
// Null when the object has no menu installed.
menu_install_rec* menu_install_of(const object_rec& object);
// Frees the object's installs (a screen's pop-up too) and scripts.
void menu_free_screen_menus(object_rec& object);
// Forget a screen's or field's pop-up menu, so that it is looked up again by name.
void menu_remove_screen_popup(screen_rec& screen);
void menu_remove_field_popup(object_rec& field);

// The scope's menu in force; null when it is empty.
menu_install_rec* menu_get_install(int scope);
// The scope that the menu bar shows, -1 when none, and its install.
int menu_bar_scope();
menu_install_rec* menu_bar_install();
// Gives MNS_SCREEN to the newest open screen that has a menu. 0 or MNERR_NOT_SUPPORTED.
int menu_activate_first_menu_bar();

// SFTS switches between the system's bar and the application's. Answers the key, or MNERR_NOT_SUPPORTED.
int menu_toggle_menu_bar_key(int key);
// Non-zero saves the toggle and forces the system's bar (negative: and locks it); 0 restores the toggle.
void menu_save_restore_bar_state(int value);

// The key to go on with: the same, or JCTL, to which the control string of the item with that accelerator is bound.
int menu_try_accelerator(int key);

// Switches the key set of that name on or off. The set's previous state (1 on, 0 off), or -1 when there is none.
int menu_key_set_enable(std::string_view name, bool on);

enum class MnemonicState { none = 0, active = 1, inactive = 2 };
// Whether a key code below 256 is the mnemonic of an item of the menu bar.
MnemonicState menu_mnemonic_state(int code);

// A request for the pop-up menu, from sm_popup_at_cur or the mouse, until the key path takes its key.
struct PopupRequest {
    bool pending = false;
    // Only compared with the current ones, never followed.
    const screen_rec* screen = nullptr;
    const field_rec* field = nullptr;
    // On the display.
    int line = 0;
    int column = 0;
};
extern PopupRequest menu_popup_request;

// The menu to pop up: the field's, else the screen's, else the bar's. Null when there is none.
menu_install_rec* menu_get_popup();

}  // namespace kov
