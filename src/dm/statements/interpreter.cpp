#include "dm/statements/interpreter.h"

#include "dm/cursor.h"
#include "dm/driver_calls.h"
#include "dm/execution.h"
#include "dm/statement.h"
#include "dm/statements/keywords.h"
#include "dm/status/outcome.h"
#include "dm/status/variables.h"
#include "dm/tokens.h"
#include "runtime/text.h"

namespace kov {
namespace {

// The entry handler may have removed the engine.
int enter(std::string_view name) {
    const Engine* const engine = dm_current_engine;
    dm_statement().name = name;
    if (!dm_statement().delegated) dm_statement_entry();
    return engine && !engine->closed ? 0 : DM_NODATABASE;
}

int require_connection() {
    Engine& engine = *dm_current_engine;
    if (dm_dbi4_compatible() && engine.auto_connect && dm_open_connections(engine).empty()) {
        if (const int error = dm_connection_declare({}, {})) return error;
    }
    if (!engine.connection()) return DM_NOCONNECTION;
    return engine.connection()->has(DM_CONNECTION_CONNECTED) ? 0 : DM_NOTLOGGEDON;
}

int execute_on_default_cursor(std::string_view sql) {
    if (const int error = dm_cursor_new_default()) return error;
    Cursor& cursor = *dm_cursor_select({});
    if (const int error = dm_prepare(cursor, sql)) return error;
    return dm_execute(cursor);
}

int dm_execute_text(std::string_view name, std::string_view sql, bool immediate) {
    if (const int error = enter(name)) return error;
    if (dm_prefix() == Prefix::cursor) return DM_KEYWORD;
    if (const int error = require_connection()) return error;

    Engine& engine = *dm_current_engine;
    engine.current_cursor = engine.current_connection->default_cursor;
    int result = DM_DRIVER_NEEDS_CURSOR;
    if (immediate && engine.has(DM_ENGINE_IMMEDIATE)) {
        result = dm_call_driver_with(DM_OP_EXECUTE_IMMEDIATE, sql);
        dm_tell_statement_run(engine.current_connection);
        if (result == 0) dm_tell_rows_changed(engine.current_connection, sql);
        if (result == 0) result = dm_autocommit();
    }
    return dm_unless_end_of_results(result == DM_DRIVER_NEEDS_CURSOR ? execute_on_default_cursor(sql) : result);
}

// The row whose name ends with the word at the cursor.
const StatementRow* read_kind(std::string_view& text, std::span<const StatementRow> forms) {
    for (const StatementRow& form : forms) {
        if (dm_token_is(text, form.name.substr(form.name.find(' ') + 1))) return &form;
    }
    return nullptr;
}

// The name may stand before or after the kind.
const StatementRow* read_declaration(std::string_view& text) {
    const StatementRow* const form = read_kind(text, dbms_declare_table());
    dm_statement().declared_name = dm_token_name(text);
    return form ? form : read_kind(text, dbms_declare_table());
}

// A prefix without a statement makes its choice for the statements to come.
int keep_prefix() {
    Statement& statement = dm_statement();
    if (statement.prefix != Prefix::engine && statement.prefix != Prefix::connection) return DM_BAD_CMD;
    statement.name = statement.prefix == Prefix::engine ? "ENGINE" : "CONNECTION";
    statement.engine_to_restore = dm_current_engine;
    dm_current_engine->default_connection = dm_current_engine->current_connection;
    dm_var_reset_first();
    return 0;
}

int run(const StatementRow& row, std::string_view text) {
    if (!dm_cap_test(row.code)) return DM_NOTSUPPORTED;
    const bool needs_connection = row.needs == StatementNeeds::connection ||
                                  (row.needs == StatementNeeds::connection_unless_compatible && !dm_dbi4_compatible());
    if (const int error = needs_connection ? require_connection() : 0) return error;
    return row.compatible_only && !dm_dbi4_compatible() ? DM_BAD_CMD : row.handler(text);
}

int declare(std::string_view text) {
    if (dm_dbi4_compatible() && dm_token_is(text, "SCHEMA")) return dm_sql_statement(dm_statement().proper);
    const StatementRow* const form = read_declaration(text);
    if (dm_statement().declared_name.empty()) {
        dm_statement().name = form ? form->name : "DECLARE";
        return DM_NO_NAME;
    }
    if (const int error = enter(form ? form->name : "DECLARE")) return error;
    return form ? run(*form, text) : DM_BAD_CMD;
}

}  // namespace

int dm_dbms_interpret(std::string_view text) {
    text = rt_skip_blanks(text);
    if (dm_token_is(text, "SQL")) return dm_sql_statement(text);
    if (dm_token_is(text, "QUERY")) return dm_execute_text("QUERY", text, false);
    if (dm_token_is(text, "RUN")) return dm_execute_text("RUN", text, true);
    if (dm_token_is(text, "DECLARE")) return declare(text);

    const bool is_empty = text.empty();
    const bool closes = dm_token_is(text, "CLOSE");
    const StatementRow* const row =
        closes ? read_kind(text, dbms_close_table()) : dm_token_row(text, dbms_keyword_table());
    if (const int error = enter(row ? row->name : closes ? "CLOSE" : "")) return error;
    if (is_empty) return keep_prefix();
    return row ? run(*row, text) : DM_BAD_CMD;
}

int dm_sql_statement(std::string_view text) {
    std::string_view first_word = text;
    return dm_execute_text("SQL", text, !dm_token_is(first_word, "SELECT"));
}

}  // namespace kov
