// The stack of open screens. It owns every screen on it, from `base_screen` up to the stack top.
#pragma once

#include <string>

namespace kov {

struct screen_rec;

// On while the screen manager opens or closes a window of its own. A screen made meanwhile is an internal window: it
// runs no application code, and the window below it does not learn that it was covered.
extern bool scr_internal_open;

// On while windows are only being put in order: selecting one then runs no exit or entry processing.
extern bool win_quiet_reorder;

// The number of open submenu windows. Whoever flags a window as a submenu counts it; closing it counts it off.
extern int win_submenu_depth;

// A screen outside the stack whose `above` is kept pointing at the base form: the menu bar of the character display.
extern screen_rec* win_menu_bar_screen;

// The last screen on the stack. It differs from `current_screen` only while another screen is made current for a call.
screen_rec* win_stack_top();

// The screen's place on the stack, 0 for the base form; -1 when it is not on it.
int win_stack_number(const screen_rec& screen);

// `sm_wselect` of that screen.
int win_select_screen(const screen_rec& screen);

// The window's title; in the display-only view the screen's name. At most 255 characters.
std::string win_build_title(const screen_rec& screen);

// The two operations below move records only: no hook runs and no notice is sent.

// Puts a screen that is on no stack on top and makes it current.
void win_link_on_top(screen_rec& screen);

// Takes a screen off the stack and hands it to the caller, as the loader of a local data block does. When it was
// current, the new top becomes current.
void win_unlink(screen_rec& screen);

// Registers the KPL functions of screens and windows.
void screen_windows_install();

}  // namespace kov
