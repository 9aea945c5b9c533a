// Showing the errors of statements and calls.
#pragma once

#include <string_view>

#include "kpl/calc/calc.h"

namespace kov {

struct kpl_frame_rec;

// Shows a text as an error and waits for the acknowledgement.
void show_kpl_error(std::string_view text);

// Reports an error in the frame's statement, which ran as `text`, and ends the procedure.
void report_statement_error(kpl_frame_rec& frame, std::string_view text, CalcError error);

enum class ErrorAudience {
    nobody,
    caller,  // native code that KPL called learns of the error by the result alone
    user,    // there is no such caller: a hook, or a module that a screen brings
};

// Reports why a procedure or a module could not be run: as an error of the running statement, if there is one.
void report_call_error(int message, std::string_view name, ErrorAudience audience);

}  // namespace kov
