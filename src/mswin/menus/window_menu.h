// The menu of an inner window, opened from the keyboard.
#pragma once

#include <windows.h>

namespace kov {

// Opens the window menu of the MDI child as a menu opened from the keyboard opens, its first entry chosen, and has the
// child carry out what the user chooses. It drops from the child's caption or, while the child is maximised, from the
// frame's bar, where the child's icon then stands. False, opening nothing, for a child without a window menu.
bool mw_open_window_menu(HWND child);

}  // namespace kov
