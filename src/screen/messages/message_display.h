// Showing messages. Each goes first to the application's message hook; without a display it goes to the error log.
// The forms that wait read keys, so hooks and timers may run, and close screens, in them.
#pragma once

#include <string>
#include <string_view>

#include <kov/dialogs.h>

namespace kov {

// Shows a text until the user acknowledges it.
void msg_show(std::string_view text);
// The same with the error prefix in front.
void msg_show_error(std::string_view text);
// As msg_show_error, with the current screen's hidden cursor hidden again afterwards (sm_quiet_err).
void msg_show_error_keeping_cursor(std::string_view text);
// Leaves a text, with the error prefix, on the status line until the next key. Does not wait.
void msg_show_quietly(std::string_view text);

// Writes a title (may be empty) and a text to the error log, broken into lines.
void msg_log_wrapped(std::string_view title, std::string_view text);
// Logs the answer that was assumed for a question.
void msg_log_answer(std::string_view answer);

}  // namespace kov
