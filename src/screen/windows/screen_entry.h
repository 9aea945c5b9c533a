// The application code that runs when a screen is entered and left.
#pragma once

namespace kov {

// Runs the entry processing of the current screen, which has just been read or reopened. The screen may be gone when
// it returns.
void scr_screen_entry();

// Runs the current screen's entry or exit functions with the given K_ flags. A screen is entered once until it is left.
void scr_run_screen_function(int hook_flags);

// Tells the current screen's functions that the application gained or lost the focus of the window system.
void scr_screen_event(int hook_flags);

}  // namespace kov
