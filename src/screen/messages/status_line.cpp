#include "screen/messages/status_line.h"

#include <exception>
#include <optional>
#include <utility>

#include "menus/status_bar/status_bar.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/key_reader.h"
#include "screen/keys/timers.h"
#include "screen/messages/status_cells.h"
#include "screen/messages/text_lines.h"

namespace kov {
namespace {

constexpr size_t longest_background_text = 255;
constexpr std::uint32_t busy_attribute = B_HILIGHT | BLINK | WHITE;

// The busy state.
constexpr int busy = -1;
constexpr int not_busy = 0;
constexpr int waiting_for_key = 1;

enum class TextKind { unknown, background, ready, screen_status, field_status, busy, message, notice };

// Tells one choice of text from another without comparing the texts.
struct TextIdentity {
    TextKind kind = TextKind::unknown;
    int number = 0;  // a screen's handle, or a serial number
    int field_number = 0;
    bool operator==(const TextIdentity&) const = default;
};

struct ChosenText {
    TextIdentity identity;
    std::string_view text;
    std::uint32_t attribute = 0;
    bool is_new = false;
};

struct StatusState {
    std::optional<StatusMessage> message;
    ScreenHandle message_screen = no_screen_handle;
    int message_serial = 0;
    std::optional<StatusMessage> notice;
    bool notice_ends_with_key = false;
    int notice_serial = 0;
    StatusMessage background{"", WHITE};
    int background_serial = 0;

    int busy_state = not_busy;
    bool busy_text_pending = false;
    int delay_mode = delay_cursor_automatic;
    std::optional<int> busy_state_before_delay;  // while the delay cursor is on

    bool enabled = true;
    std::uint32_t attribute = WHITE;
    TextIdentity shown;
};

StatusState& status() { return immortal<StatusState>(); }

ScreenHandle current_handle() { return current_screen ? current_screen->handle : no_screen_handle; }

bool is_shown(const screen_rec* screen) { return screen && !screen->has(ScreenFlag::display_only); }

std::optional<ChosenText> status_text_of(const object_rec& object, TextIdentity identity) {
    const std::optional<item_rec> item = scr_item_scan(object.items, ItemCode::status_text);
    if (!item) return std::nullopt;
    return ChosenText{identity, item->text(), static_cast<std::uint32_t>(option(STATUS_TEXT_ATT))};
}

std::optional<ChosenText> field_status_text(const screen_rec* screen) {
    if (!is_shown(screen) || !screen->current_element) return std::nullopt;
    const element_rec& element = *screen->current_element;
    return status_text_of(*element.field, {TextKind::field_status, screen->handle, element.field_number});
}

// The current field's text; in menu mode that of the item that opened the menu; else the screen's.
std::optional<ChosenText> screen_status_text() {
    const screen_rec* screen = current_screen;
    if (!is_shown(screen)) return std::nullopt;
    if (auto own = field_status_text(screen)) return own;

    const bool on_menu_item = screen->current_element && screen->current_element->bits.has(ElementBit::menu);
    if (screen->has(ScreenFlag::menu_mode) && !on_menu_item) {
        if (auto parent = field_status_text(screen->below)) return parent;
    }
    return status_text_of(*screen, {TextKind::screen_status, screen->handle});
}

ChosenText choose_text() {
    const StatusState& state = status();
    if (state.notice)
        return {{TextKind::notice, state.notice_serial}, state.notice->text, state.notice->attribute, true};
    if (state.message) {
        const bool other_screen = current_handle() != state.message_screen;
        return {{TextKind::message, state.message_serial, current_handle()},
                state.message->text,
                state.message->attribute,
                other_screen};
    }

    const bool shows_busy_texts = !state.busy_state_before_delay && !display_hook;
    if (shows_busy_texts && (state.busy_state == busy || state.busy_text_pending)) {
        return {{TextKind::busy}, sm_msg_get(SM_WAIT), busy_attribute};
    }
    if (const std::optional<ChosenText> text = screen_status_text()) return *text;
    if (shows_busy_texts && state.busy_state == waiting_for_key)
        return {{TextKind::ready}, sm_msg_get(SM_READY), WHITE};
    return {{TextKind::background, state.background_serial}, state.background.text, state.background.attribute, true};
}

void write_message_area(std::string_view text, std::uint32_t attribute, StatusLayout layout) {
    status().attribute = attribute & B_BACKATT ? attribute : attribute | (option(STATUS_LINE_ATT) & B_BACKATT);
    menu_sb_write(menu_sb_section_end(SBS_MSGLINE), 0, status_line_capacity, text, layout);
}

void remove_notice() {
    if (std::exchange(status().notice, std::nullopt)) scr_status_redraw();
}

// Keys that only edit or move the cursor are dealt with too quickly to be worth the busy cursor.
bool key_starts_work(int key) {
    const bool edits = key == BKSP || key == INSL || key == DELL || key == DELE;
    const bool moves = key == LARR || key == RARR || key == UARR || key == DARR;
    return !key_is_character(key) && !edits && !moves;
}

void turn_delay_cursor_on() {
    StatusState& state = status();
    if (!state.busy_state_before_delay) state.busy_state_before_delay = state.busy_state;
    if (display_hook) {
        state.busy_state = busy;
    } else {
        sm_setstatus(1);
    }
}

void turn_delay_cursor_off(bool keep_busy_text) {
    StatusState& state = status();
    if (!keep_busy_text) state.busy_text_pending = false;
    if (const std::optional<int> before = std::exchange(state.busy_state_before_delay, std::nullopt)) {
        sm_setstatus(*before);
    }
}

void show_busy_text() {
    if (display_hook) return;
    status().busy_text_pending = true;
    scr_status_redraw();
    sm_m_flush();
}

}  // namespace

std::uint32_t scr_status_attribute() { return status().attribute; }

void scr_status_forget_shown() { status().shown = {}; }

void scr_status_set_text(std::string_view text, std::uint32_t attribute) {
    write_message_area(text, attribute, StatusLayout::with_fields);
}

void scr_status_set_plain_text(std::string_view text, std::uint32_t attribute) {
    write_message_area(msg_replace_breaks(text, " "), attribute, StatusLayout::plain);
}

void scr_status_redraw() {
    StatusState& state = status();
    if (!state.enabled || (!inp_input_state.empty() && !inp_input_state.has(InputState::message_window))) return;

    const ChosenText chosen = choose_text();
    if (chosen.identity == state.shown) return;

    const std::string text(chosen.text);  // the status-line hook may change what it came from
    // A window system may keep a status line for each window, and the field's text would stay in that.
    if (display_hook && state.shown.kind == TextKind::field_status && chosen.identity.kind == TextKind::background) {
        scr_status_set_text("", option(STATUS_TEXT_ATT));
    }
    const ScopedValue is_new(scr_status_text_is_new, chosen.is_new);
    (chosen.identity.kind == TextKind::notice ? scr_status_set_plain_text : scr_status_set_text)(text,
                                                                                                 chosen.attribute);
    state.shown = chosen.identity;
}

void scr_status_clear() {
    scr_status_forget_shown();
    scr_status_redraw();
}

bool scr_status_enable(bool on) { return std::exchange(status().enabled, on); }

std::optional<StatusMessage> scr_status_text_get() { return status().message; }

void scr_status_show_notice(StatusMessage notice, std::optional<int> tenths) {
    StatusState& state = status();
    state.notice = std::move(notice);
    state.notice_ends_with_key = !tenths;
    ++state.notice_serial;
    key_set_alarm(tenths.value_or(0), tenths ? remove_notice : nullptr);
    scr_status_redraw();
}

bool scr_status_is_busy() { return status().busy_state != not_busy; }

int scr_status_begin_key_wait() {
    StatusState& state = status();
    const int before = state.busy_state;
    if (before != not_busy) state.busy_state = waiting_for_key;
    if (std::exchange(state.busy_text_pending, false) || before != not_busy) scr_status_redraw();
    return before;
}

void scr_status_end_key_wait(int busy_state, int key) {
    StatusState& state = status();
    if (state.notice_ends_with_key && !key_is_packet(key)) remove_notice();
    if (busy_state == not_busy || state.busy_state == not_busy) return;

    state.busy_state = busy_state;
    scr_status_redraw();
    if (!display_hook) {
        sm_m_flush();
    } else if (key_starts_work(key)) {
        sm_delay_cursor(delay_cursor_show);
    }
}

void scr_status_reset() { status() = {}; }

}  // namespace kov

using namespace kov;

void sm_msg(int column, int length, const char* text) try {
    menu_sb_write(menu_sb_section_end(SBS_MSGLINE), column, length, text_view(text), StatusLayout::with_fields);
}
KOV_BOUNDARY_VOID

void sm_d_msg_line(const char* text, int attribute) try {
    StatusState& state = status();
    ++state.message_serial;
    state.message_screen = current_handle();
    // The old message goes first, kept alive while the text, which may be its own, is copied: one that cannot be
    // copied leaves no message, and the next text shows at once.
    const std::optional<StatusMessage> old = std::exchange(state.message, std::nullopt);
    try {
        state.message = {std::string(msg_take_bells(text_view(text))), static_cast<std::uint32_t>(attribute)};
    } catch (const std::exception&) {
        const FailureOnItsWay told_below;
        rt_boundary([] { scr_status_redraw(); });
        throw;
    }
    const bool is_removal = state.message->text.empty();
    if (!is_removal) state.notice.reset();
    scr_status_redraw();
    if (is_removal) {
        state.message.reset();
        scr_status_redraw();
    }
}
KOV_BOUNDARY_VOID

void sm_setbkstat(const char* text, int attribute) try {
    ++status().background_serial;
    status().background = {std::string(text_view(text).substr(0, longest_background_text)),
                           static_cast<std::uint32_t>(attribute)};
    scr_status_redraw();
}
KOV_BOUNDARY_VOID

void sm_setstatus(int is_busy) try {
    status().busy_state = is_busy ? busy : not_busy;
    scr_status_redraw();
    if (is_busy) sm_m_flush();
}
KOV_BOUNDARY_VOID

int sm_delay_cursor(int mode) try {
    const int previous = status().delay_mode;
    if (mode != delay_cursor_query && mode != delay_cursor_show) status().delay_mode = mode;
    switch (mode) {
        case delay_cursor_on: turn_delay_cursor_on(); break;
        case delay_cursor_off:
        case delay_cursor_automatic: turn_delay_cursor_off(mode == delay_cursor_automatic); break;
        case delay_cursor_show: show_busy_text(); break;
        default: break;
    }
    send_notice(PX_EV_BUSY_CURSOR, mode == delay_cursor_on ? delay_cursor_show : mode);
    return previous;
}
KOV_BOUNDARY(-1)
