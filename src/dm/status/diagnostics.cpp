#include "dm/status/diagnostics.h"

#include <algorithm>

#include <kov/dialogs.h>

#include "dm/engine.h"
#include "dm/statement.h"
#include "dm/status/bound_variables.h"
#include "dm/status/variables.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace kov {
namespace {

using enum DmVariable;

constexpr int no_detail = -1;
constexpr int warning_flag_count = 8;

int errors_noted = 0;
int warnings_noted = 0;

// When the variables are full, the first occurrence is written again.
int next_occurrence(int& counter, int limit) {
    return counter = counter < std::min(limit, dm_var_occurrences) ? counter + 1 : 1;
}

std::string_view sqlstate_of(const dm_diagnostic_rec& diagnostic) {
    const char* const first = diagnostic.sqlstate;
    return {first, std::find(first, first + DM_SQLSTATE_SIZE - 1, '\0')};
}

void note_error(Engine& engine) {
    const dm_diagnostic_rec error = engine.error;
    const std::string text(text_view(error.text));
    engine.noted_error = text;

    const int n = next_occurrence(errors_noted, engine.error_occurrences);
    dm_var_set_int(engine_error_code, n, error.code);
    dm_var_set_int(engine_error_detail, n, error.detail);
    dm_var_set_str(engine_error_text, n, text);
    if (engine.error_sqlstate_occurrences > 0) dm_var_set_str(error_sqlstate, n, sqlstate_of(error));

    const BoundVariables& bound = dm_bound_variables();
    bound.error_code.put(n, error.detail == no_detail ? std::to_string(error.code)
                                                      : format_text("%06ld:%06d", error.code, error.detail));
    bound.error_message.put(n, text);
    if (dm_dbi4_compatible() && !bound.error_message.is_bound() && error.code != 0) {
        sm_quiet_err(dm_shown_statement().c_str());
        sm_quiet_err(text.c_str());
    }
}

void note_warning_flags(int flags) {
    for (int n = 1; n <= warning_flag_count; ++n) {
        const bool raised = (flags >> (n - 1) & 1) != 0;
        dm_var_set_str(engine_warning_code, n, raised ? "W" : "");
        if (raised) dm_bound_variables().warning_code.put(n, "W");
    }
}

void note_warning(const Engine& engine) {
    const BoundVariables& bound = dm_bound_variables();
    if (warnings_noted == 0) {
        bound.warning_code.clear();
        bound.warning_message.clear();
    }
    const dm_diagnostic_rec& warning = engine.warning;
    const bool as_flags = engine.has(DM_ENGINE_WARNING_FLAGS);
    const int n = as_flags ? 1 : next_occurrence(warnings_noted, engine.warning_occurrences);
    if (engine.warning_sqlstate_occurrences > 0) dm_var_set_str(warning_sqlstate, n, sqlstate_of(warning));
    if (as_flags) return note_warning_flags(warning.code);

    dm_var_set_int(engine_warning_code, n, warning.code);
    dm_var_set_str(engine_warning_text, n, text_view(warning.text));
    bound.warning_code.put(n, std::to_string(warning.code));
    bound.warning_message.put(n, text_view(warning.text));
}

// Occurrences beyond the count are emptied: they may hold what another engine reported.
void fill(DmVariable variable, int count, std::string_view text) {
    for (int n = 1; n <= dm_var_occurrences; ++n) dm_var_set_str(variable, n, n <= count ? text : "");
}

void clear_sqlstate(DmVariable variable, dm_diagnostic_rec& diagnostic) {
    fill(variable, 1, dm_no_sqlstate);
    copy_text(diagnostic.sqlstate, dm_no_sqlstate);
}

void clear_bound_variables(std::string_view no_warning) {
    const BoundVariables& bound = dm_bound_variables();
    for (const BoundVariable* const number : {&bound.return_code, &bound.row_count, &bound.serial}) number->put("0");
    bound.return_message.put("");
    bound.return_value.put("");
    bound.error_code.fill("0");
    bound.error_message.clear();
    bound.warning_code.fill(no_warning);
    bound.warning_message.clear();
}

}  // namespace

void dm_engine_note(int kind) {
    if (!dm_current_engine) return;
    kind == DM_NOTE_ERROR ? note_error(*dm_current_engine) : note_warning(*dm_current_engine);
}

void dm_engine_note_after_others() {
    if (!dm_current_engine) return;
    const int last = std::min(dm_current_engine->error_occurrences, dm_var_occurrences);
    if (errors_noted >= last) errors_noted = std::max(last - 1, 0);
    note_error(*dm_current_engine);
}

void dm_restart_notes() { errors_noted = warnings_noted = 0; }

void dm_status_reset() {
    if (!dm_current_engine) return;
    Engine& engine = *dm_current_engine;
    for (dm_diagnostic_rec* const diagnostic : {&engine.error, &engine.warning}) {
        diagnostic->code = 0;
        diagnostic->detail = no_detail;
        diagnostic->text = nullptr;
    }
    engine.noted_error.reset();
    engine.dm_warning = 0;
    if (!dm_dbi4_compatible()) engine.row_count = engine.serial = engine.return_value = 0;
    dm_restart_notes();
    dm_status_clear();
}

void dm_status_clear() {
    if (!dm_current_engine || dm_dbi4_compatible()) return;
    Engine& engine = *dm_current_engine;
    const std::string_view no_warning = engine.has(DM_ENGINE_WARNING_FLAGS) ? "" : "0";
    clear_bound_variables(no_warning);

    for (const DmVariable number : {return_code, warning_code, row_count, serial}) dm_var_set_str(number, 1, "0");
    for (const DmVariable text : {return_message, warning_message, engine_return}) dm_var_set_str(text, 1, "");
    fill(engine_error_code, engine.error_occurrences, "0");
    fill(engine_warning_code, engine.warning_occurrences, no_warning);
    dm_var_clear(engine_error_text);
    dm_var_clear(engine_warning_text);
    clear_sqlstate(error_sqlstate, engine.error);
    clear_sqlstate(warning_sqlstate, engine.warning);
}

}  // namespace kov
