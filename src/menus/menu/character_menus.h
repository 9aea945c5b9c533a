// Without a presentation interface, the menu bar and its pull-downs are windows made from the menu records.
#pragma once

namespace kov {

struct screen_rec;

// Set by sm_mncrinit6 when there is no display hook; a shell escape sets it aside.
inline bool menu_char_enabled = false;

inline constexpr int no_menu_level = -1;
// no_menu_level outside menu mode, 0 on the bar, 1 and up in the pull-downs.
int menu_char_level();
inline bool menu_char_is_open() { return menu_char_level() != no_menu_level; }

// The bar's window, which is in the window stack only during menu mode; null when there is none.
screen_rec* menu_char_bar_window();
// The lines at the top of the display that windows leave free for the bar.
int menu_char_reserved_lines();

// Each runs a dialogue and answers the key that ended it, 0 for none.
int menu_char_run_bar();
int menu_char_run_popup();

// Around a call of application code from within menu mode.
void menu_char_leave_mode();
void menu_char_enter_mode();

// For the menu manager: the bar's menu changed; and an Alt key, which becomes MNBR when it is a mnemonic of the bar.
void menu_char_bar_changed();
int menu_char_alt_key(int key);
void menu_char_shut_down();

}  // namespace kov
