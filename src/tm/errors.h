// How every part of the transaction manager reports a failure: an entry on the error log (see <kov/tm.h>), and, for a
// command's failure, TM_STATUS and TM_MSG_TEXT, so that the command returns it and shows one message at its end.
#pragma once

#include <optional>
#include <string>

namespace kov {

// The message that a failure code (-1 ... -26) stands for; the manager's own failures always have one. Nothing for
// a code outside the table.
std::optional<std::string> tm_error_text(int code);

// Records a command's failure under the caller. The code chooses the message when `text` is empty; the status
// becomes -1 whatever the code. Answers TM_STATUS.
int sm_tm_command_msgset(const char* caller, int code, int severity, const char* text);

// Filters the results of modality changes and of walks and SQL generation into failure codes.
int sm_tm_modalities_check(int result);
int sm_tm_sqlgen_check(int result);

}  // namespace kov
