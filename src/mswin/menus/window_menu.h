// The menu of an inner window, opened from the keyboard.
#pragma once

#include <windows.h>

namespace kov {

// Opens the window menu of the MDI child as a menu opened from the keyboard opens, its first entry chosen, and has the
// child carry out what the user chooses. It drops from the child's caption or, while the child is maximised, from the
// frame's bar, where the child's icon then stands first: the frame's menu loop then holds it, so Left and Right move
// on to the bar's other menus and the frame's own window menu. False, opening nothing, for a child without a window
// menu.
bool mw_open_window_menu(HWND child);

// Called as the frame's menu loop ends, with the menu of the last entry it chose (null for none). A command chosen in
// the maximised child's window menu on the frame's bar may come to the frame as a window command of its own; it is
// taken from the frame's queue and given to the child, whose command it is.
void mw_window_menu_loop_ended(HMENU entry_menu);

}  // namespace kov
