#include "dm/status/outcome.h"

#include <kov/dialogs.h>

#include "dm/cursor.h"
#include "dm/driver_calls.h"
#include "dm/statement.h"
#include "dm/status/bound_variables.h"
#include "dm/status/diagnostics.h"
#include "dm/status/error_report.h"
#include "dm/status/handlers.h"
#include "dm/status/variables.h"
#include "kpl/functions/dispatcher.h"
#include "runtime/boundary.h"
#include "runtime/platform_hook.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

using enum DmVariable;

// Codes that a statement can answer in place of a message number.
constexpr int already_reported = -1;
constexpr int nothing_to_record = 1;

constexpr int statement_failed = -1;
constexpr int no_entry_handler = 1;
constexpr std::string_view standard_end_of_rows_code = "100";
constexpr std::string_view trace_off_call = "sm_tm_trace 0";

bool transaction_trace = false;
dm_event_function event_function = nullptr;
bool in_event_function = false;

void show_trace_prompt() {
    if (sm_message_box(dm_shown_statement().c_str(), "Transaction Trace", SM_MB_OKALL, nullptr) != SM_IDOKALL) return;
    if (find_installed_row(HookKind::control, trace_off_call)) run_hook(trace_off_call, HookCall::control());
    transaction_trace = false;
}

void raise_event() {
    if (!event_function || in_event_function || dm_asking_own_questions()) return;
    const ScopedValue running(in_event_function, true);
    const Statement& statement = dm_statement();
    const Cursor* const cursor = statement.prefix == Prefix::cursor ? dm_current_cursor() : nullptr;
    const std::string cursor_statement = cursor ? cursor->statement : std::string();
    event_function(std::string(statement.name).c_str(), dm_shown_statement().c_str(),
                   cursor ? cursor_statement.c_str() : nullptr,
                   statement.entry_time ? static_cast<int>(rt_tick_count() - *statement.entry_time) : 0);
}

// The driver may have words of its own for the end of the rows.
void put_drivers_version(const BoundVariable& variable, dm_operation_code operation, std::string_view text) {
    if (!variable.resolves()) return;
    dm_call_driver_with(operation, text);
    variable.put(1, text_view(static_cast<const char*>(dm_parameters().object)));
}

void record_end_of_rows(const Engine& engine, std::string_view message) {
    const BoundVariables& bound = dm_bound_variables();
    if (engine.error.code == 0)
        put_drivers_version(bound.error_code, DM_OP_NO_MORE_ROWS_CODE, standard_end_of_rows_code);
    if (engine.noted_error.value_or("").empty())
        put_drivers_version(bound.error_message, DM_OP_NO_MORE_ROWS_TEXT, message);
}

void record(DmVariable variable, const BoundVariable& bound, std::string_view text) {
    dm_var_set_str(variable, 1, text);
    bound.put(text);
}

void record_procedure_result(Engine& engine) {
    engine.return_value = engine.parameters.value = 0;
    dm_call_driver_on(DM_OP_PROCEDURE_RESULT, engine.current_cursor->driver_data);
    const bool returned = engine.parameters.value == 1;
    record(engine_return, dm_bound_variables().return_value, returned ? std::to_string(engine.return_value) : "");
}

void record_outcome(int code) {
    const BoundVariables& bound = dm_bound_variables();
    const std::string message = code == 0 ? "" : sm_msg_get(code);
    record(return_code, bound.return_code, std::to_string(code));
    record(return_message, bound.return_message, message);

    Engine* const engine = dm_current_engine;
    if (engine && code == DM_NO_MORE_ROWS) record_end_of_rows(*engine, message);
    const int warning = engine ? engine->dm_warning : 0;
    dm_var_set_int(warning_code, 1, warning);
    dm_var_set_str(warning_message, 1, warning == 0 ? "" : sm_msg_get(warning));
    record(row_count, bound.row_count, std::to_string(engine ? engine->row_count : 0));
    record(serial, bound.serial, std::to_string(engine ? engine->serial : 0));
    if (engine && engine->current_cursor) record_procedure_result(*engine);
}

bool wants_report(int code) {
    if (dm_bound_variables().return_code.is_bound()) return false;
    // In compatibility mode a native error has been shown as it was noted.
    if (dm_dbi4_compatible() && dm_current_engine && dm_current_engine->error.code != 0) return false;
    return !(dm_native_dialog_open && (code == DM_NATIVE_NO_SUPPORT || code == DM_NATIVE_CANCEL));
}

}  // namespace

int dm_statement_entry() {
    if (event_function) dm_statement().entry_time = rt_tick_count();
    if (transaction_trace && !dm_asking_own_questions()) show_trace_prompt();
    const std::optional<int> result = dm_run_handler(StatementHandler::entry);
    if (!result) return no_entry_handler;
    // What the handler's own statements have left in the variables is not this statement's outcome.
    dm_status_reset();
    return *result;
}

int dm_error_note(int code) {
    dm_handler_reset_last();
    if (code == already_reported) return statement_failed;
    if (code == nothing_to_record) return 0;

    record_outcome(code);
    const std::optional<int> exit_result = dm_run_handler(StatementHandler::exit);
    raise_event();
    if (code == 0 || code == DM_NO_MORE_ROWS || code == DM_END_OF_PROC) return exit_result.value_or(0);

    if (const std::optional<int> handled = dm_run_handler(StatementHandler::error)) return *handled;
    if (!exit_result && wants_report(code)) dm_show_error_report(code);
    return dm_continues_on_errors() ? 0 : exit_result.value_or(statement_failed);
}

void dm_set_transaction_trace(bool on) { transaction_trace = on; }

void dm_outcome_reset() {
    transaction_trace = false;
    event_function = nullptr;
    dm_handlers_reset();
    dm_bound_variables() = {};
}

}  // namespace kov

using namespace kov;

int dm_set_onevent(const char* name) try {
    if (text_view(name).empty()) {
        event_function = nullptr;
        return 0;
    }
    const installed_function_rec* const row = find_installed_row(HookKind::prototyped, name);
    if (!row || !row->function) return -1;
    event_function = function_as<std::remove_pointer_t<dm_event_function>>(row->function);
    return 0;
}
KOV_BOUNDARY(SM_MALLOC)
