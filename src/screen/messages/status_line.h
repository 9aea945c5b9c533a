// The status line: its cells, and the choice of the text that its message area shows.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <kov/status_line.h>

namespace kov {

inline constexpr int status_line_capacity = 256;

struct StatusCells {
    std::array<char, status_line_capacity> text;
    std::array<std::uint32_t, status_line_capacity> attributes;
};

// What the display shows. Texts are first laid out in the staging cells, and then sent here.
extern StatusCells scr_status_line;
extern StatusCells scr_status_staging;
// Blanks what the display shows, after the display itself was cleared.
void scr_status_blank();

// Clicking the status line at or right of `column` gives `key`. The mouse hook is handed a
// std::vector<StatusKeyRegion> in order of descending column.
struct StatusKeyRegion {
    int key = 0;
    int column = 0;
};

// Rung at the next flush, or by the presentation interface as it shows a message.
inline bool scr_bell_flag = false;

// The attribute in which the sections of the status bar are written.
std::uint32_t scr_status_attribute();

enum class StatusLayout {
    plain,
    with_fields,  // ":field" and "%KXMIT" become a value and a key label that reacts to the mouse; one line only
};

struct StatusLine {
    int length = 0;         // columns that the text took
    std::string_view rest;  // what did not fit, or follows a line break
    bool ended_at_break = false;
};

// Lays out the first line of `text` in the staging columns from `from` up to `to` and blanks the rest of them.
// Attribute 0 is the default one.
StatusLine scr_status_write(std::string_view text, int from, int to, std::uint32_t attribute, StatusLayout layout);
// Sends the staging columns from `from` up to `to` to the display.
void scr_status_output(int from, int to);

// Shows the most important of: the message, the busy text, the field's or screen's status text, the background text.
void scr_status_redraw();
// The same, even when that text seems to be shown already.
void scr_status_clear();
// While redrawing is off the message area keeps what was written into it. Returns the old setting.
bool scr_status_enable(bool on);
// Writes a text over the whole message area, until the next redraw.
void scr_status_set_text(std::string_view text, std::uint32_t attribute);

struct StatusMessage {
    std::string text;
    std::uint32_t attribute = 0;
};
// The message set by sm_d_msg_line.
std::optional<StatusMessage> scr_status_text_get();
// Puts such a message back, or removes the one that has been set since.
inline void scr_status_text_restore(const std::optional<StatusMessage>& message) {
    sm_d_msg_line(message ? message->text.c_str() : "", message ? static_cast<int>(message->attribute) : 0);
}

// Shows a text in front of all others, for a time or else until the next key.
void scr_status_show_notice(StatusMessage notice, std::optional<int> tenths);

// Forgets every text and the busy state.
void scr_status_reset();

bool scr_status_is_busy();
// The program is not busy while it waits for a key. What the first returns is handed to the second.
int scr_status_begin_key_wait();
void scr_status_end_key_wait(int busy_state, int key);

// Modes of sm_delay_cursor.
enum DelayCursorMode : int {
    delay_cursor_query = -1,
    delay_cursor_off = 0,
    delay_cursor_automatic = 1,
    delay_cursor_show = 2,
    delay_cursor_unchanged = 3,
    delay_cursor_on = 4,
};

}  // namespace kov
