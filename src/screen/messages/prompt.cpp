#include "screen/messages/prompt.h"

#include <algorithm>

#include <kov/scroll.h>

#include "menus/status_bar/status_bar.h"
#include "runtime/display_hook.h"
#include "screen/dialogue/terminal_output.h"
#include "screen/display/display.h"
#include "screen/messages/status_cells.h"
#include "screen/messages/status_line.h"
#include "screen/messages/text_lines.h"
#include "screen/windows/viewport.h"

namespace kov {
namespace {

constexpr std::string_view message_screen = "kmmessage";
constexpr std::string_view message_array = "message";

// What the message window needs around its text, on each side.
constexpr int margin_lines = 1;
constexpr int margin_columns = 2;

SectionColumns message_area() {
    return menu_sb_section_range(menu_sb_section_end(SBS_MSGLINE)).value_or(SectionColumns{});
}

bool fits_status_line(std::string_view text) {
    const SectionColumns area = message_area();
    return msg_first_line(text, area.last - area.first + 1).rest.empty();
}

int lines_to_scroll(int key, int page) {
    switch (key) {
        case DARR: return 1;
        case UARR: return -1;
        case SPGD: return page;
        case SPGU: return -page;
        default: return 0;
    }
}

}  // namespace

MessageDialog::MessageDialog(MessageRequest request) : was_busy_(scr_status_is_busy()) {
    request.busy_cursor = was_busy_;
    answer_ = send_notice(PX_EV_MSG_SHOW, 0, request);
}

MessageDialog::~MessageDialog() {
    if (was_busy_) sm_delay_cursor(delay_cursor_show);
    send_notice(PX_EV_MSG_CLOSE);
}

Prompt::Prompt(std::string_view text, Options options) : input_state_(inp_input_state, inp_input_state) {
    const bool is_question = options.type == MessageType::question;
    inp_input_state.set(is_question ? InputState::status_question : InputState::acknowledging);
    text = msg_take_bells(text);

    if (display_hook) {
        inp_input_state.set(InputState::message_window);
        dialog_.emplace(MessageRequest{.type = options.type, .text = msg_replace_breaks(text, "\n")});
        return;
    }
    const bool wants_window = options.window_place || !fits_status_line(text);
    if (wants_window && open_window(text, options.window_place.value_or(OpenPlace{}))) return;
    use_status_line(text, is_question ? DisplayAttribute{WHITE} : error_attribute);
}

Prompt::~Prompt() {
    dialog_.reset();
    window_.reset();
    if (!status_was_enabled_) return;

    scr_status_cursor_column = outer_cursor_column_;
    scr_status_enable(*status_was_enabled_);
    const ScopedValue no_exchange(inp_input_state, {});
    scr_status_clear();
}

int Prompt::read_key() {
    for (;;) {
        const int key = sm_getkey();
        const field_rec* array = window_ ? window_->field(message_array) : nullptr;
        const int lines = array && array->scroll ? lines_to_scroll(key, array->element_count()) : 0;
        if (lines == 0) return key;
        sm_rscroll(array->number(), lines);
    }
}

bool Prompt::open_window(std::string_view text, OpenPlace place) {
    // A failure to open the window is a message too, which must not try the window again.
    static bool opening = false;
    if (opening) return false;
    const ScopedValue guard(opening, true);

    window_.emplace(message_screen, OpenPlace{0, 0});
    field_rec* array = window_->field(message_array);
    if (!array) {
        window_.reset();
        return false;
    }
    inp_input_state.set(InputState::message_window);

    screen_rec& screen = *window_->screen();
    const std::vector<std::string_view> lines = msg_wrap_lines(text, display_state.columns - 2 * margin_columns);
    const int rows = std::max(std::min<int>(std::ssize(lines), dialog_room_lines() - 2 * margin_lines), 1);
    scr_set_size_of(screen, rows + 2 * margin_lines, widest_line(lines) + 2 * margin_columns);
    dialog_place_field(*array, margin_lines, margin_columns);
    dialog_fill_lines(*array, lines, rows);
    screen.flags.set(ScreenFlag::cursor_hidden);
    if (place.line < 0 || place.column < 0) {
        window_->centre();
    } else {
        win_set_viewport(screen, {.line = place.line, .column = place.column});
    }
    return true;
}

void Prompt::use_status_line(std::string_view text, std::uint32_t attribute) {
    status_was_enabled_ = scr_status_enable(false);
    scr_status_set_plain_text(text, attribute);

    const SectionColumns area = message_area();
    const int after_text = std::min<int>(area.first + std::ssize(text), area.last);
    outer_cursor_column_ = std::exchange(scr_status_cursor_column, after_text);
}

}  // namespace kov
