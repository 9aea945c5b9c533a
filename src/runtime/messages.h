// The message texts, and the slot through which the areas below the screen manager show them.
#pragma once

#include <string>
#include <string_view>

#include <kov/messages.h>

#include "runtime/format.h"

namespace kov {

inline constexpr int message_class_shift = 12;
constexpr int message_number(int message_class, int index) { return message_class << message_class_shift | index; }
constexpr int message_class_of(int number) { return number >> message_class_shift; }

// The text of a message with its conversions filled in.
template <typename... Arguments>
std::string msg_format(int number, const Arguments&... arguments) {
    return format_text(sm_msg_get(number), arguments...);
}

// Characters taken from messages, kept current whenever a message changes.
struct CachedLetters {
    char yes = 'y';
    char no = 'n';
    char decimal = '.';

    bool is_yes(char c) const;  // in either case
    bool is_no(char c) const;
};
const CachedLetters& msg_cached_letters();
inline char rt_decimal_char() { return msg_cached_letters().decimal; }

// What sm_qui_msg and sm_quiet_err put in front of a message. A caller may replace it for a while (ScopedValue).
std::string& msg_error_prefix();
// Takes the cached letters and the error prefix from the messages again.
void msg_refresh_cached();

enum class Report {
    plain,       // as sm_emsg
    error,       // as sm_qui_msg
    quiet,       // as sm_quiet_err: sm_qui_msg that leaves the current screen's cursor flag as it found it
    status,      // as sm_fqui_msg: on the status line until the next key, without waiting
    last_resort  // as sm_err_print: needs no screen
};

// The screen manager's message display. While the slot is empty, reports go to the standard error stream.
inline void (*rt_reporter)(Report how, std::string_view text) = nullptr;

void report(Report how, std::string_view text);
// Shows a message by number, as sm_fqui_msg does.
void report_message(int number);

}  // namespace kov
