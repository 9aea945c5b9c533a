#include "px/input/queue.h"

#include <algorithm>
#include <deque>
#include <iterator>
#include <utility>

#include <kov/keys.h>

#include "menus/menu/manager.h"
#include "px/fields/field.h"
#include "px/forms/form.h"
#include "px/input/typed_run.h"
#include "runtime/memory.h"

namespace kov {
namespace {

constexpr std::size_t longest_field = 255;

struct px_input_queue_rec {
    std::deque<px_packet_rec> entries;
    px_packet_rec current;
    int last_written = 0;
};

px_input_queue_rec& queue() { return immortal<px_input_queue_rec>(); }

void put_field_packet(int key, const screen_rec& screen, int field_number, int occurrence = 0, int position = 0) {
    px_packet_put({key, FieldPacket{screen.handle, field_number, occurrence, position}});
}

bool put_for_reachable_screen(int key, const screen_rec& screen, int field_number) {
    if (!current_screen || !px_screens_in_one_group(screen, *current_screen)) return false;
    put_field_packet(key, screen, field_number);
    return true;
}

}  // namespace

void px_packet_put(px_packet_rec packet) {
    queue().last_written = packet.key;
    queue().entries.push_back(std::move(packet));
}

void px_inq_put(int key) { px_packet_put({.key = key}); }
bool px_inq_empty() { return queue().entries.empty(); }
const px_packet_rec& px_inq_peek() { return queue().entries.front(); }
int px_inq_last_written() { return queue().last_written; }
px_packet_rec& px_current_packet() { return queue().current; }

px_packet_rec px_inq_get() {
    px_packet_rec packet = std::move(queue().entries.front());
    queue().entries.pop_front();
    return packet;
}

QueueFront::QueueFront() : waiting_(queue().entries.size()) {}

QueueFront::~QueueFront() {
    std::deque<px_packet_rec>& entries = queue().entries;
    for (std::size_t added = entries.size() - std::min(waiting_, entries.size()); added > 0; --added) {
        px_packet_rec packet = std::move(entries.back());
        entries.pop_back();
        entries.push_front(std::move(packet));
    }
}

std::deque<px_packet_rec> px_inq_take_all() { return std::exchange(queue().entries, {}); }

void px_inq_put_front(std::deque<px_packet_rec> entries) {
    std::deque<px_packet_rec>& waiting = queue().entries;
    waiting.insert(waiting.begin(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
}

void px_inq_clear() {
    queue().entries.clear();
    // Its key is gone, and no later right click would be taken.
    menu_popup_request.pending = false;
    px_end_typed_run();
}

void px_pkt_scroll_field(const screen_rec& screen, int field_number, int top_occurrence, int shift_offset) {
    put_field_packet(PX_KEY_SCROLL_FIELD, screen, field_number, top_occurrence, shift_offset);
}

void px_pkt_goto_field(const screen_rec& screen, int field_number, int occurrence, int position) {
    put_field_packet(PX_KEY_GOTO_FIELD, screen, field_number, occurrence, position);
}

void px_pkt_goto_form(const screen_rec& screen) {
    if (!px_selecting_window) put_field_packet(PX_KEY_GOTO_FORM, screen, 0);
}

void px_pkt_put_field(px_field_rec& field, int occurrence, std::string_view text) {
    px_packet_put({PX_KEY_PUT_FIELD, FieldPacket{.screen = field.field().owner->handle,
                                                 .field_number = field.element().field_number,
                                                 .occurrence = occurrence,
                                                 .text = std::string(text.substr(0, longest_field))}});
    px_field_force_text(field, occurrence);
}

void px_pkt_button_press(const screen_rec& screen, int field_number, int occurrence) {
    put_field_packet(PX_KEY_BUTTON_PRESS, screen, field_number, occurrence);
}

void px_pkt_ctrl_string(std::string_view control_string) {
    px_packet_put({PX_KEY_CTRL_STRING, std::string(control_string)});
}

void px_pkt_close_optmenu(const screen_rec& screen, int field_number) {
    put_field_packet(PX_KEY_CLOSE_OPTMNU, screen, field_number);
}

void px_pkt_app_focus(bool active) { px_packet_put({PX_KEY_APP_FOCUS, active}); }

void px_pkt_window_size(const screen_rec& screen, ScreenSize from, ScreenSize to) {
    px_packet_put({PX_KEY_WINDOW_SIZE, WindowSizePacket{.screen = screen.handle, .from = from, .to = to}});
}

bool px_pkt_list_select(const screen_rec& screen, int field_number) {
    return put_for_reachable_screen(PX_KEY_LIST_SELECT, screen, field_number);
}

bool px_pkt_grid_col_click(const screen_rec& screen, ObjectId column) {
    return put_for_reachable_screen(PX_KEY_GRID_COL_CLICK, screen, column);
}

}  // namespace kov
