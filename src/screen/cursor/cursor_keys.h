// The keys that move the cursor within and across the fields of the current screen. Those that leave a field
// validate it first, so hooks run and the screen may be gone afterwards.
#pragma once

#include "screen/cursor/field_search.h"

namespace kov {

struct screen_rec;

// UARR and DARR; EXTU and EXTD, which stay in the array; SPGU and SPGD, which also leave the cursor behind when
// they scroll. False when there was nowhere to go; a move that validation refused counts as handled.
bool inp_arrow_vertical(int key, SearchFlags request);
// LARR and RARR.
void inp_arrow_horizontal(int key, SearchFlags request);
// LWRD and RWRD.
void inp_word_motion(int key);
// BOLN and EOLN.
void inp_line_edge(int key);
// BOFD and EOFD.
void inp_field_data_begin_end(int key);
// EXTPU, EXTPD, EXTFB and EXTFE. False when the cursor stays on its occurrence.
bool inp_occurrence_motion(int key);

enum class MenuMatch {
    none,
    moved,   // the cursor moved, but several items match, or the match is a label or a scrolled-off occurrence
    single,  // the cursor is on the only match, which may be activated
};

// Moves to the next item whose text begins with the character; the key may carry Alt.
MenuMatch inp_cua_motion(int key);

// A click on `screen`, a window below the current one, at a column of that screen; `element` may be null. Brings
// the window up if only siblings and submenus lie above it, and puts the cursor on the element.
void inp_goto_click_target(screen_rec& screen, element_rec* element, int column);

}  // namespace kov
