#include "screen/messages/message_display.h"

#include <algorithm>
#include <cstdio>

#include <kov/cursor.h>

#include "kpl/functions/dispatcher.h"
#include "objects/options.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "screen/dialogue/screen_manager.h"
#include "screen/keys/key_codes.h"
#include "screen/keys/timers.h"
#include "screen/messages/prompt.h"
#include "screen/messages/status_line.h"
#include "screen/messages/text_lines.h"

namespace kov {
namespace {

constexpr int given_text = -1;  // the number of a message that has none
constexpr int log_width = 78;
constexpr std::string_view timed_mark = "%Mt";
constexpr int default_display_seconds = 10;
constexpr int longest_display_seconds = 3600;

enum class Prefix { none, error };
enum class Acknowledge { yes, no };

sm_err_printer error_printer = nullptr;

// Takes "%Mt" or "%Mt(seconds)" from the front of a text; the time in tenths of a second.
std::optional<int> take_display_time(std::string_view& text) {
    if (!text.starts_with(timed_mark)) return std::nullopt;
    text.remove_prefix(timed_mark.size());

    int seconds = default_display_seconds;
    if (const size_t close = text.find(')'); text.starts_with('(') && close != std::string_view::npos) {
        if (const std::optional<int> given = parse_integer(text.substr(1, close - 1))) {
            seconds = std::clamp(*given, 1, longest_display_seconds);
            text.remove_prefix(close + 1);
        }
    }
    return seconds * tenths_per_second;
}

// Bright white stands out on a character display's status line, but is as good as lost on a window system's light
// status bar: there a notice takes the bar's own colours, and the error prefix tells an error.
std::uint32_t notice_attribute() { return display_hook ? std::uint32_t{WHITE} : error_attribute; }

bool taken_by_hook(int number, std::string_view text, Prefix prefix) {
    static bool in_hook = false;  // the hook may show the message through this very code
    if (in_hook) return false;
    const ScopedValue guard(in_hook, true);
    return run_single_hook(HookCall::message(number, text, prefix == Prefix::error)).value_or(0) != 0;
}

bool acknowledges(int key) {
    return key == option(ER_ACK_KEY) || key == NL || key == XMIT || key == EXIT || key == CLWIN || key == ABORT ||
           key == close_application_key;
}

void await_acknowledgement(Prompt& prompt) {
    int key = prompt.read_key();
    for (; !acknowledges(key); key = prompt.read_key()) {
        if (!display_hook) sm_bel();
    }
    if (key == close_application_key) sm_ungetkey(key);
}

void show_and_wait(std::string_view text, MessageType type) {
    key_discard_typeahead();
    Prompt prompt(text, {.type = type});
    if (prompt.is_shown()) {
        await_acknowledgement(prompt);
    } else {
        sm_err_print(msg_replace_breaks(text, "\n").c_str(), 1);
    }
}

void show_message(int number, std::string_view given, Prefix prefix, Acknowledge acknowledge) {
    const std::string copy(given);  // hooks may free or overwrite the caller's text
    if (taken_by_hook(number, copy, prefix)) return;

    std::string_view body = msg_take_bells(copy);
    const std::optional<int> display_time = take_display_time(body);
    const std::string text = (prefix == Prefix::error ? msg_error_prefix() : "") + std::string(msg_take_bells(body));

    if (rt_batch_mode) {
        msg_log_wrapped("", text);
    } else if (!rt_screen_manager_running()) {
        sm_err_print(msg_replace_breaks(text, "\n").c_str(), 1);
    } else if (display_time || acknowledge == Acknowledge::no) {
        scr_status_show_notice({text, notice_attribute()}, display_time);
    } else {
        show_and_wait(text, prefix == Prefix::error ? MessageType::error : MessageType::plain);
    }
}

void show_numbered(int number, const char* text, Prefix prefix, Acknowledge acknowledge) {
    if (number == 0) {
        show_message(given_text, text_view(text), prefix, Acknowledge::yes);
    } else {
        show_message(number, msg_format(number, text), prefix, acknowledge);
    }
}

void show_with_cursor(std::string_view text, Prefix prefix) {
    const bool hidden = current_screen && current_screen->has(ScreenFlag::cursor_hidden);
    const ScreenHandle handle = hidden ? current_screen->handle : no_screen_handle;
    if (hidden) current_screen->flags.clear(ScreenFlag::cursor_hidden);
    show_message(given_text, text, prefix, Acknowledge::yes);
    if (screen_rec* screen = find_screen(handle)) screen->flags.set(ScreenFlag::cursor_hidden);
}

std::optional<bool> answer_of(int key) {
    const CachedLetters& letters = msg_cached_letters();
    if (key == XMIT || key == ABORT || (key_is_character(key) && letters.is_yes(static_cast<char>(key)))) return true;
    if (key == EXIT || key == CLWIN || key == close_application_key) return false;
    if (key_is_character(key) && letters.is_no(static_cast<char>(key))) return false;
    return std::nullopt;
}

bool ask(const std::string& question) {
    if (rt_batch_mode) {
        msg_log_wrapped("", question);
        msg_log_answer("YES");
        return true;
    }
    Prompt prompt(question, {.type = MessageType::question});
    if (!prompt.is_shown()) return false;
    for (;;) {
        if (const std::optional<bool> answer = answer_of(prompt.read_key())) return *answer;
    }
}

int print_on_console(const char* text, bool newline) {
    const std::string line = std::string(text_view(text)) + (newline ? "\n" : "");
    const bool written = std::fwrite(line.data(), 1, line.size(), stderr) == line.size() && std::fflush(stderr) == 0;
    return written ? 1 : -1;
}

}  // namespace

void msg_show(std::string_view text) { show_message(given_text, text, Prefix::none, Acknowledge::yes); }

void msg_show_error(std::string_view text) { show_message(given_text, text, Prefix::error, Acknowledge::yes); }

void msg_show_error_keeping_cursor(std::string_view text) { show_with_cursor(text, Prefix::error); }

void msg_show_quietly(std::string_view text) { show_message(given_text, text, Prefix::error, Acknowledge::no); }

void msg_log_wrapped(std::string_view title, std::string_view text) {
    const ScopedValue no_message_box(display_hook, nullptr);
    if (!title.empty()) sm_err_print(std::string(title).c_str(), 1);
    for (const std::string_view line : msg_wrap_lines(text, log_width)) sm_err_print(std::string(line).c_str(), 1);
}

void msg_log_answer(std::string_view answer) {
    const ScopedValue no_message_box(display_hook, nullptr);
    sm_err_print(nullptr, 1);
    sm_err_print(("        -> " + std::string(answer)).c_str(), 1);
    sm_err_print(nullptr, 1);
}

}  // namespace kov

using namespace kov;

void sm_emsg(const char* text) try { msg_show(text_view(text)); }
KOV_BOUNDARY_VOID
void sm_qui_msg(const char* text) try { msg_show_error(text_view(text)); }
KOV_BOUNDARY_VOID
void sm_err_reset(const char* text) try { show_with_cursor(text_view(text), Prefix::none); }
KOV_BOUNDARY_VOID
void sm_quiet_err(const char* text) try { msg_show_error_keeping_cursor(text_view(text)); }
KOV_BOUNDARY_VOID

void sm_femsg(int number, const char* text) try { show_numbered(number, text, Prefix::none, Acknowledge::yes); }
KOV_BOUNDARY_VOID
void sm_fqui_msg(int number, const char* text) try { show_numbered(number, text, Prefix::error, Acknowledge::no); }
KOV_BOUNDARY_VOID

void sm_fquiet_err(int number, const char* text) try {
    if (number == 0) {
        sm_quiet_err(text);
    } else {
        sm_fqui_msg(number, text);
    }
}
KOV_BOUNDARY_VOID

int sm_mwindow(const char* text, int line, int column) try {
    const std::string copy(text_view(text));
    if (rt_batch_mode) {
        msg_log_wrapped("", copy);
        return 0;
    }
    key_discard_typeahead();
    Prompt prompt(copy, {.type = MessageType::information, .window_place = OpenPlace{line, column}});
    if (!prompt.is_shown() || !prompt.is_in_window()) return -1;
    await_acknowledgement(prompt);
    return 0;
}
KOV_BOUNDARY(-1)

int sm_query_msg(const char* question) try { return ask(std::string(text_view(question))) ? 'y' : 'n'; }
KOV_BOUNDARY(-1)

int sm_err_print(const char* text, int newline) try {
    if (error_printer) return error_printer(text, newline);
    if (display_hook) return sm_message_box(text, sm_msg_get(SM_ERROR_PREFIX), SM_MB_ICONSTOP | SM_MB_OK, nullptr);
    return print_on_console(text, newline != 0);
}
KOV_BOUNDARY(-1)

sm_err_printer sm_err_print_set_hook(sm_err_printer printer) try { return std::exchange(error_printer, printer); }
KOV_BOUNDARY({})
