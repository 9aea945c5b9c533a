// The application code that runs when a screen is entered and left.
#pragma once

namespace kov {

struct screen_rec;

// Runs the entry processing of the current screen, which has just been read or reopened. The screen may be gone when
// it returns.
void scr_screen_entry();

// Runs the current screen's entry or exit functions with the given K_ flags. A screen is entered once until it is left.
void scr_run_screen_function(int hook_flags);

// Leaves the current field and the current screen, which another is about to cover.
void scr_cover_current_screen();

enum class Exposure {
    by_closing,    // the window above it closed
    by_selecting,  // it was brought to the top
    by_staying     // it stays on top, as a cover or a move that memory refused left it: all that it left is entered
};

// Enters the current screen, which has just come to the top again, and its current field.
void scr_expose_current_screen(Exposure cause);

// Tells the database hook that the screen is entered, left, covered or uncovered, and notes in `entry_told` whether
// the hook last heard it entered.
void scr_announce_screen_event(screen_rec& screen, int hook_flags);

// Refills the screen's fields from the local data blocks if that is due. Memory running out is thrown to the caller;
// the screen then stays due for its refill.
void scr_refill_if_pending(screen_rec& screen);

}  // namespace kov
