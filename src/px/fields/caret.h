// Keeps the window system's caret and focus on the current field, and its pointer busy while the program works.
#pragma once

#include "objects/screen.h"

namespace kov {

struct CaretCell;
struct px_field_rec;
struct px_form_rec;

// Forgets where the caret is, so that the next synchronisation activates the current window and places it anew.
void px_caret_reset();
// The same after the window system has activated a form's window, unless the caret is in that form already.
void px_focus_reset(px_form_rec* form);

// The window system has found a selection in the field that the caret moves to. Answers whether it is to stay, which
// it does unless a key has moved the cursor or changed the text since it was shown.
bool px_caret_selection_found();
// The interface has made a selection itself; a key has ended it.
void px_caret_selection_made();
void px_caret_drop_selection();

void px_caret_show(bool shown);
void px_caret_set_mode(bool insert);

// Reasons why the caret may have to move.
void px_caret_request_update();
void px_caret_note_moved(const CaretCell* cell);
void px_caret_note_text(const element_rec& element);
void px_caret_note_scrolled(const px_field_rec& field);
void px_caret_note_form();

// A message line or dialog of the window system's own is up while the count is above 0: a window that loses the
// focus to it is activated again.
void px_message_line_enter();
void px_message_line_leave();
// Runs `action` with the message line counted as up.
template <typename Action>
auto px_with_message_line(Action&& action) {
    px_message_line_enter();
    struct Leave {
        ~Leave() { px_message_line_leave(); }
    } leave;
    return action();
}

// A key that the screen manager reads before the caret has come to the cursor's field finds the field as the caret
// would have left it: a fresh field that it would show all selected is selected now, so that what is typed takes the
// place of what the field holds, also where the window that is to show it has still to be made.
void px_caret_select_ahead(element_rec& element);

// The two steps of a synchronisation.
void px_caret_activate_window();
void px_caret_update();

// Mode 1 is busy, 2 busy until the next input; -1 only asks. Answers 1 when it was busy.
int px_busy_cursor(int mode);
void px_busy_cursor_end();

}  // namespace kov
