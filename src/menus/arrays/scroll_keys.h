// The keys that scroll an array of the current screen. They may validate the current field, so hooks run.
#pragma once

namespace kov {

struct scroll_rec;

enum class ScrollKeyResult {
    at_end = -2,  // there is nothing more to show
    unhandled = -1,
    scrolled = 0,  // or refused by validation
};

// SPGU, SPGD, UARR, DARR and NL. Any other key acts as NL when no array to the right in the ring can be entered.
ScrollKeyResult scrl_do_scroll_key(int key);

// A negative `ScrollKeyResult`; else 1, or -1 when the cursor finds no field that can be entered.
int scrl_scroll_key_and_settle(int key);

// Whether the cursor of the current screen is in an array of the ring.
bool scrl_holds_cursor(const scroll_rec& scroll);

// Moves the cursor off an occurrence that cannot be entered, first in the given direction. False when it cannot.
bool scrl_settle_cursor(bool downwards);

// Goes to the first row after the shown ones in which an array of the ring can be entered. False when there is none.
bool scrl_goto_next_enterable_row(scroll_rec& scroll);

}  // namespace kov
