// The queue on which everything that the user does reaches the screen manager: keys, and packets, which are keys with
// arguments. The writers here are for the window system.
#pragma once

#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "objects/ids.h"
#include "objects/screen.h"
#include "screen/windows/viewport.h"

namespace kov {

struct px_field_rec;

// A character or a logical key. A key without a character is three of these: 0, its virtual key, its modifiers.
void px_inq_put(int key);

// As the shift offset of a scroll packet: the window has scrolled already, and does not shift.
inline constexpr int no_shift_offset = -1;

void px_pkt_scroll_field(const screen_rec& screen, int field_number, int top_occurrence, int shift_offset);
// Occurrence 0 is the one that the field shows; position -1 is where the cursor enters it.
void px_pkt_goto_field(const screen_rec& screen, int field_number, int occurrence, int position);
void px_pkt_goto_form(const screen_rec& screen);
// The text is cut to the longest field.
void px_pkt_put_field(px_field_rec& field, int occurrence, std::string_view text);
void px_pkt_button_press(const screen_rec& screen, int field_number, int occurrence);
void px_pkt_ctrl_string(std::string_view control_string);
void px_pkt_close_optmenu(const screen_rec& screen, int field_number);
void px_pkt_app_focus(bool active);
// The user changed the size of the screen's window, which showed `from` and now shows `to`.
void px_pkt_window_size(const screen_rec& screen, ScreenSize from, ScreenSize to);
// These two are refused, with false, unless the screen is the current one or its sibling.
bool px_pkt_list_select(const screen_rec& screen, int field_number);
bool px_pkt_grid_col_click(const screen_rec& screen, ObjectId column);

struct FieldPacket {
    ScreenHandle screen = no_screen_handle;
    int field_number = 0;  // of a column click: the column's object id
    int occurrence = 0;
    int position = 0;  // of a scroll: the shift offset
    std::string text;
};

struct MouseButtons {
    bool left = false;
    bool right = false;
    bool middle = false;
    bool shift = false;
    bool control = false;
    bool alt = false;

    bool any_down() const { return left || right || middle; }
    bool operator==(const MouseButtons&) const = default;
};

struct MousePacket {
    ScreenHandle screen = no_screen_handle;
    int field_number = 0;
    int line = 0;
    int column = 0;
    int occurrence = 0;
    bool double_click = false;
    MouseButtons buttons;
    int click_count = 0;  // not 0 for the moves of a drag
};

struct WindowSizePacket {
    ScreenHandle screen = no_screen_handle;
    ScreenSize from;
    ScreenSize to;
};

struct px_packet_rec {
    int key = 0;
    std::variant<std::monostate, FieldPacket, MousePacket, std::string, bool, WindowSizePacket> arguments;
};

void px_packet_put(px_packet_rec packet);
bool px_inq_empty();
// Both need a queue that is not empty.
const px_packet_rec& px_inq_peek();
px_packet_rec px_inq_get();
// The key written last, read or not; 0 before the first.
int px_inq_last_written();
void px_inq_clear();
// All that waits, which leaves the queue empty; and the same put back ahead of what has come since.
std::deque<px_packet_rec> px_inq_take_all();
void px_inq_put_front(std::deque<px_packet_rec> entries);

// What is queued while this lives goes ahead of everything that was waiting.
class [[nodiscard]] QueueFront {
public:
    QueueFront();
    QueueFront(const QueueFront&) = delete;
    QueueFront& operator=(const QueueFront&) = delete;
    ~QueueFront();

private:
    std::size_t waiting_;
};

// The packet that the screen manager read last.
px_packet_rec& px_current_packet();

}  // namespace kov
