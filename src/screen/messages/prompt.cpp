#include "screen/messages/prompt.h"

#include <algorithm>

#include <kov/cursor.h>
#include <kov/scroll.h>

#include "menus/status_bar/status_bar.h"
#include "runtime/display_hook.h"
#include "runtime/messages.h"
#include "runtime/text.h"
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

Prompt::Prompt(std::string_view text, Options options)
    : is_question_(options.type == MessageType::question), input_state_(inp_input_state, inp_input_state) {
    inp_input_state.set(is_question_ ? InputState::status_question : InputState::acknowledging);
    text = msg_take_bells(text);

    const bool wants_window = display_hook || options.window_place || !fits_status_line(text);
    if (is_question_ && wants_window) mouse_routing_.emplace(MOUS, EXECUTE);
    if (display_hook) {
        inp_input_state.set(InputState::message_window);
        dialog_.emplace(MessageRequest{.type = options.type, .text = msg_replace_breaks(text, "\n")});
        return;
    }
    if (wants_window && open_window(text, options.window_place.value_or(OpenPlace{}))) {
        if (is_question_) route_answer_letters();
        return;
    }
    mouse_routing_.reset();
    use_status_line(text, is_question_ ? DisplayAttribute{WHITE} : error_attribute);
}

Prompt::~Prompt() {
    dialog_.reset();
    window_.reset();
    if (!status_was_enabled_) return;

    if (screen_rec* screen = find_screen(cursor_hidden_on_)) screen->flags.clear(ScreenFlag::cursor_hidden);
    scr_status_cursor_column = outer_cursor_column_;
    scr_status_enable(*status_was_enabled_);
    const ScopedValue no_exchange(inp_input_state, {});
    scr_status_clear();
}

int Prompt::read_key() {
    for (;;) {
        const bool in_window = window_ && window_->screen();
        const int key = is_question_ && in_window ? sm_input(IN_AUTO | IN_FORM_GONE) : sm_getkey();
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
    const bool was_enabled = scr_status_enable(false);
    status_was_enabled_ = was_enabled;
    const bool cursor_fits = cursor_fits_after(text, was_enabled);
    scr_status_set_plain_text(text, attribute);
    outer_cursor_column_ = scr_status_cursor_column;

    const SectionColumns area = message_area();
    if (!is_question_) {
        scr_status_cursor_column = std::min<int>(area.first + std::ssize(text), area.last);
    } else if (cursor_fits) {
        scr_status_cursor_column = area.first + static_cast<int>(std::ssize(text));
    } else {
        scr_status_cursor_column.reset();
        hide_cursor();
    }
}

// The input loop hands the answer letters back instead of looking for a field that they would select.
void Prompt::route_answer_letters() {
    const CachedLetters& letters = msg_cached_letters();
    std::string routed;  // each key once, so that every routing is put back as it was
    for (const char letter : {letters.yes, letters.no}) {
        for (const char form : {to_lower(letter), to_upper(letter)}) {
            if (routed.find(form) != std::string::npos) continue;
            routed += form;
            letter_routings_.emplace_back(static_cast<unsigned char>(form), RETURN);
        }
    }
}

// A question keeps the cursor on the status line only where nothing of the application's stands there and the
// column after the text is still in the message area.
bool Prompt::cursor_fits_after(std::string_view text, bool status_was_enabled) const {
    const SectionColumns area = message_area();
    return status_was_enabled && !scr_status_text_get() && area.first + std::ssize(text) <= area.last;
}

void Prompt::hide_cursor() {
    if (!current_screen || current_screen->has(ScreenFlag::cursor_hidden)) return;
    current_screen->flags.set(ScreenFlag::cursor_hidden);
    cursor_hidden_on_ = current_screen->handle;
}

}  // namespace kov
