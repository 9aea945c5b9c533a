// Moving the window that an array's elements have on its occurrences. The exported forms are in <kov/scroll.h>.
#pragma once

namespace kov {

struct element_rec;
struct screen_rec;
struct scroll_rec;

inline constexpr int keep_shift_offset = -1;

// Shifts a field and scrolls its ring so that `first` is the first shown occurrence, as far as the maximum allows. A
// cursor in the ring follows its occurrence while that is shown. -1 for a field that neither scrolls nor shifts, or
// when the items cannot be made.
int scrl_set_top_occurrence_in(screen_rec& screen, int field_number, int first, int shift_offset);
// The same, without shifting.
int scrl_scroll_to(scroll_rec& scroll, int first);

// Scrolls the ring so that the element of the array that holds the cursor shows `occurrence`; the cursor stays on that
// element. 0, or -1 when the cursor is elsewhere or the array cannot show the occurrence there.
int scrl_bring_under_cursor(scroll_rec& scroll, int occurrence);

// Keeps a cursor in the array's field on its occurrence once the array's first shown occurrence has moved `rows`
// down, or as near to it as the array shows.
void scrl_carry_cursor(scroll_rec& scroll, int rows);

// Scrolls as little as it takes to show an occurrence, and answers the field number of its element; 0 when the array
// cannot have it. A full circular array takes occurrences just outside its range from the other end.
int scrl_element_of_occurrence(scroll_rec& scroll, int occurrence);
// Also puts the cursor there; the array is on the current screen. 0 or -1.
int scrl_goto_occurrence(scroll_rec& scroll, int occurrence);

// sm_ascroll of an element of any screen.
int scrl_show_occurrence(element_rec& element, int occurrence);

// Gives every array of the ring a maximum, with all that depends on it. It must not be below the item count.
void scrl_set_ring_maximum(scroll_rec& scroll, int maximum);

// Registers the KPL functions of scrolling and sorting.
void scrl_install();

}  // namespace kov
