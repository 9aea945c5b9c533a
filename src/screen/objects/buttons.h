// A screen's default and cancel buttons, and the inactive state of buttons and dynamic labels.
#pragma once

#include "objects/item_codes.h"

namespace kov {

struct ButtonOccurrence;
struct element_rec;
struct screen_rec;

// 0, or 1 when the screen has no such field.
int scr_set_default_button(screen_rec& screen, int field_number, int occurrence);
int scr_set_cancel_button(screen_rec& screen, int field_number, int occurrence);

void scr_clear_default_button(screen_rec& screen);
void scr_clear_cancel_button(screen_rec& screen);

// Whether the element shows the occurrence that is that button.
bool scr_is_default_button(const screen_rec& screen, const element_rec& element);
bool scr_is_cancel_button(const screen_rec& screen, const element_rec& element);

// Takes both buttons from the screen's items into its record; one that is no push button is forgotten.
void scr_load_buttons(screen_rec& screen);
// The reverse, for one of the two items.
void scr_store_button(screen_rec& screen, ItemCode item, const ButtonOccurrence& button);

// 0, also when the screen has no such field; -1 for a kind of widget that has no such state.
int scr_set_occurrence_inactive(screen_rec& screen, int field_number, int occurrence, bool inactive);

// 1 inactive; 0 active, or no such field; -1 for a kind of widget that has no such state.
int scr_is_occurrence_inactive(screen_rec& screen, int field_number, int occurrence);

}  // namespace kov
