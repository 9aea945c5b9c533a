// Word-wrapped fields: one text, shown as lines that scroll like occurrences. Lines count from 1, columns and text
// offsets from 0. The functions take any element of the field, and fail or answer 0 when it is not word-wrapped.
// Every change reflows the lines it touches and tells the database hook and the display.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "screen/input/key_result.h"

namespace kov {

struct element_rec;
struct screen_rec;
struct scroll_rec;

// Starts an empty text in the wrap store that the field names, else the application's default, else the built-in one.
int scrl_wrap_install(scroll_rec& scroll);

// Makes the word-wrapped fields of an old screen file scroll.
void scrl_wrap_convert_old_fields(screen_rec& screen);

// A zoom array shares the text of another. This names the record on whose behalf the line method is called next; the
// item layer does so before every change.
void scrl_wrap_set_owner(scroll_rec& scroll);

// The text.

int scrl_wrap_length(const element_rec& element);
std::string scrl_wrap_read(const element_rec& element, int offset, int count);
// Overwrites the text from `offset` on, extending it. Answers the characters that the store took.
int scrl_wrap_write(element_rec& element, std::string_view text, int offset);
// Empties the field; a cursor in it goes to its first element. 0 or -1.
int scrl_wrap_recreate_store(scroll_rec& scroll);
// Breaks all lines anew, as after a change of the width or of the tab stops.
void scrl_wrap_rebuild(scroll_rec& scroll);
// The same after a change of the maximum or the width, on which the capacity of the built-in store depends.
void scrl_wrap_resize_store(scroll_rec& scroll);
// Shows the lines from the first shown one on in the elements.
void scrl_wrap_show_lines(scroll_rec& scroll);

// Positions.

struct WrapPosition {
    int line = 1;
    int column = 0;

    bool operator==(const WrapPosition&) const = default;
};

int scrl_wrap_line_count(const element_rec& element);
// Without an empty last line, and no more than the maximum.
int scrl_wrap_used_lines(const scroll_rec& scroll);
// Line 0 counts as line 1; a line beyond the last starts at the end of the text.
int scrl_wrap_line_start(const element_rec& element, int line);
// Nothing beyond the end of the text.
std::optional<WrapPosition> scrl_wrap_locate(const element_rec& element, int offset);
// The offset within the text and on the lines that the field takes: a text may run on past its maximum, which its
// window shows, and a place there lies at the end of the last line that the field takes, where the cursor can go.
int scrl_wrap_held_offset(const element_rec& element, int offset);
std::optional<int> scrl_wrap_offset_of(const element_rec& element, WrapPosition position);
// The last column up to `position` that holds a character or the end of the text; -1 beyond the last line.
int scrl_wrap_last_text_column(const element_rec& element, WrapPosition position);
// Whether the text reaches a line (0: the element's). With `first_row_only`, only line 1 counts.
bool scrl_wrap_in_range(const element_rec& element, int line, bool first_row_only = false);

// Editing at the cursor: `element` is the one that holds it.

int scrl_wrap_cursor_offset(const element_rec& element);
// Scrolls as needed. 0, or -1 beyond the end of the text.
int scrl_wrap_cursor_to_offset(element_rec& element, int offset);
// Deletes from `from` up to `to` and puts the cursor there. 0, or -1 when either lies beyond the text.
int scrl_wrap_delete_range(element_rec& element, WrapPosition from, WrapPosition to);
// Whether the field's lines hold its text with `characters` inserted at `offset`. Changes nothing that shows.
bool scrl_wrap_would_hold(element_rec& element, int offset, std::string_view characters);
// Inserts `characters` at `offset` and puts the cursor after them, when the field's lines hold them: else false, and
// nothing changes.
bool scrl_wrap_insert(element_rec& element, int offset, std::string_view characters);

// The line end that a line break typed or pasted into the field takes: the kind that its text already ends its lines
// with, else a line feed.
std::string scrl_wrap_line_end(const element_rec& element);

// These two work on the current element. `protection` holds the EPROTECT and CPROTECT bits of the occurrence. The key
// may be replaced by the character it stands for.
KeyResult scrl_wrap_key(int& key, int protection);
KeyResult scrl_wrap_type_char(char character, bool clear_first);

}  // namespace kov
