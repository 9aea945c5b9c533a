#include "dm/status/error_report.h"

#include <kov/dialogs.h>

#include "dm/engine.h"
#include "dm/statement.h"
#include "dm/status/variables.h"
#include "runtime/messages.h"
#include "runtime/scope_guard.h"
#include "screen/messages/text_lines.h"

namespace kov {
namespace {

using enum DmVariable;

constexpr int report_width = 68;
constexpr int code_width = 18;
constexpr int sqlstate_width = 9;

// Compatibility mode leaves the errors of earlier statements in the variables.
int native_error_count() {
    if (!dm_current_engine || (dm_dbi4_compatible() && !dm_current_engine->noted_error)) return 0;
    int count = dm_var_occurrences;
    while (count > 0 && dm_var_get_int(engine_error_code, count) == 0 &&
           dm_var_get_str(engine_error_text, count).empty()) {
        --count;
    }
    return count;
}

std::string native_error_lines(int occurrence, bool with_sqlstate) {
    std::string lines = format_text("%12ld      ", dm_var_get_int(engine_error_code, occurrence));
    if (with_sqlstate) lines += format_text("%s    ", dm_var_get_str(error_sqlstate, occurrence));

    const int indent = code_width + (with_sqlstate ? sqlstate_width : 0);
    const std::string message = dm_var_get_str(engine_error_text, occurrence);
    int padding = 0;
    for (const std::string_view line : msg_wrap_lines(message, report_width - indent)) {
        lines.append(static_cast<std::size_t>(std::exchange(padding, indent)), ' ').append(line).append("%N");
    }
    return lines;
}

std::string report_text(int code) {
    const char* const engine = dm_current_engine ? dm_current_engine->name : "";
    std::string text = "Error executing statement%N%N" + dm_shown_statement();
    const int count = native_error_count();
    if (count == 0) {
        return text +
               format_text("%N%NReported by database interface, engine %s%N%NError Number:  %12u%N%NError Message: %s",
                           engine, code, sm_msg_get(code));
    }

    const bool with_sqlstate = dm_var_get_str(error_sqlstate) != dm_no_sqlstate;
    text += format_text("%N%NReported by engine %s%N%NError Number:   %sError Message:%N", engine,
                        with_sqlstate ? "Sqlstate:   " : "");
    for (int occurrence = 1; occurrence <= count; ++occurrence) text += native_error_lines(occurrence, with_sqlstate);
    return text;
}

}  // namespace

void dm_show_error_report(int code) {
    const ScopedValue prefix(msg_error_prefix(), sm_msg_get(DM_ERROR));
    sm_quiet_err(report_text(code).c_str());
}

}  // namespace kov
