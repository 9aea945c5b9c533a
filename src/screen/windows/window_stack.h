// The stack of open screens. It owns every screen on it, from `base_screen` up to the stack top.
#pragma once

#include <string>
#include <vector>

namespace kov {

struct screen_rec;

// Non-zero while the screen manager opens or closes a window of its own (an int, which hosts of the toolbar library
// set too). A screen made meanwhile is an internal window: it
// runs no application code, and the window below it does not learn that it was covered.
inline int scr_internal_open = 0;

// On while windows are only being put in order: selecting one then runs no exit or entry processing.
inline bool win_quiet_reorder = false;

// The number of open submenu windows. Whoever flags a window as a submenu counts it; closing it counts it off.
inline int win_submenu_depth = 0;

// The open screens from the base form up.
std::vector<screen_rec*> win_open_screens();

// The screen's place on the stack, 0 for the base form; -1 when it is not on it.
int win_stack_number(const screen_rec& screen);

// `sm_wselect` of that screen.
int win_select_screen(const screen_rec& screen);

// The window's title; in the display-only view the screen's name. At most 255 characters.
std::string win_build_title(const screen_rec& screen);

// The operations below move records only (and marks, for win_bring_back): no hook runs and no notice is sent.

// Puts a screen that is on no stack on top and makes it current.
void win_link_on_top(screen_rec& screen);

// Puts a screen that was taken off the stack (parked) back on top, as win_link_on_top, and has its window drawn
// again on the character display: what the windows below showed over its area meanwhile goes. A screen that is still
// on the stack moves to the top.
void win_bring_back(screen_rec& screen);

// Takes a screen off the stack and hands it to the caller, as the loader of a local data block does. When it was
// current, the new top becomes current. Needs no memory.
void win_unlink(screen_rec& screen) noexcept;

// Puts the open screens into another order, from the base form up, and makes the new top current.
void win_restack(const std::vector<screen_rec*>& order);

// Registers the KPL functions of screens and windows.
void screen_windows_install();

}  // namespace kov
