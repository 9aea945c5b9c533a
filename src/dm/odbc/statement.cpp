#include "dm/odbc/statement.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "dm/engine.h"
#include "dm/odbc/bounded_wait.h"
#include "dm/odbc/marker_columns.h"
#include "dm/odbc/procedure_call.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace kov::odbc {
namespace {

void set_state(cursor_rec& cursor, dm_cursor_state flag, bool on) {
    cursor.state = on ? cursor.state | flag : cursor.state & ~flag;
}

// Leaves the handle ready for a statement.
int close_or_allocate(StatementHandle& handle, const ConnectionHandle& connection, const odbc_conn_rec& data) {
    if (handle) return handle.check(SQLFreeStmt(handle, SQL_CLOSE));
    if (const int error = connection.check(handle.allocate(connection))) return error;
    set_concurrency(handle, data.source.dialect.concurrency);
    return 0;
}

void drop_handle(odbc_stmt_rec& statement) {
    statement.handle = {};
    statement.has_cursor_name = false;
    statement.row_states.clear();
}

// The columns' buffers may be gone.
void unbind_columns(odbc_stmt_rec& statement) {
    if (!statement.indicators.empty()) SQLFreeStmt(statement.handle, SQL_UNBIND);
    statement.indicators.clear();
}

void close_result(odbc_stmt_rec& statement) {
    if (std::exchange(statement.was_executed, false)) SQLFreeStmt(statement.handle, SQL_CLOSE);
    unbind_columns(statement);
    statement.exact_columns.clear();
    statement.results_consumed = statement.outputs_delivered = false;
}

// After a call that ran a statement or moved to its next result. A change that found no rows answers SQL_NO_DATA.
int inspect_result(const StatementHandle& handle, SQLRETURN code, bool& has_rows) {
    has_rows = false;
    if (const int error = handle.check(code)) return error;
    SQLSMALLINT columns = 0;
    SQLLEN changed = 0;
    if (code != SQL_NO_DATA) {
        if (const int error = handle.check(SQLNumResultCols(handle, &columns))) return error;
        if (const int error = columns > 0 ? 0 : handle.check(SQLRowCount(handle, &changed))) return error;
    }
    has_rows = columns > 0;
    if (!has_rows) dm_current_engine->row_count = static_cast<int>(std::min<SQLLEN>(changed, INT32_MAX));
    return 0;
}

int enter_result(cursor_rec& cursor, const odbc_stmt_rec& statement, SQLRETURN code) {
    bool has_rows = false;
    const int result = inspect_result(statement.handle, code, has_rows);
    set_state(cursor, DM_CURSOR_HAS_RESULT, has_rows);
    set_state(cursor, DM_CURSOR_MORE_RESULTS, result == 0);
    set_state(cursor, DM_CURSOR_NO_MORE_ROWS, false);
    return result;
}

int next_result(cursor_rec& cursor, odbc_stmt_rec& statement) {
    unbind_columns(statement);
    const BoundedWait wait(cursor, WaitingCall::other);
    SQLRETURN code = SQLMoreResults(statement.handle);
    while (code == parameter_data_available) {
        code = exchange_streams(statement.handle, statement.parameters, code);
        if (succeeded(code) || code == SQL_NO_DATA) code = SQLMoreResults(statement.handle);
    }
    // A driver without this function has one result for each statement.
    if (code != SQL_NO_DATA && !(code == SQL_ERROR && statement.handle.reported("IM001"))) {
        const int result = enter_result(cursor, statement, code);
        wait.tell_if_stopped(code);
        return result;
    }
    statement.results_consumed = true;
    set_state(cursor, DM_CURSOR_MORE_RESULTS, false);
    return DM_END_OF_PROC;
}

int call_catalog(cursor_rec& cursor, odbc_stmt_rec& statement) {
    close_result(statement);
    set_state(cursor, DM_CURSOR_HAS_RESULT, false);
    if (!has_function(data_of(cursor.connection)->handle, statement.catalog->function_id())) return 0;
    if (cursor.bind_count != statement.catalog->argument_count()) return DM_BIND_COUNT;
    statement.was_executed = true;
    const int result = statement.handle.check(statement.catalog->call(statement.handle));
    set_state(cursor, DM_CURSOR_HAS_RESULT, result == 0);
    return result;
}

bool has_outputs(const cursor_rec& cursor) {
    for (const dm_bind_rec* bind = cursor.binds; bind; bind = bind->next) {
        if (bind->type & (DM_TYPE_OUTPUT | DM_TYPE_INPUT_OUTPUT)) return true;
    }
    return false;
}

void set_up_handle(const cursor_rec& cursor, odbc_stmt_rec& statement) {
    const StatementHandle& handle = statement.handle;
    SQLSetStmtAttr(handle, SQL_ATTR_ENABLE_AUTO_IPD, sql_number(cursor.bind_count > 0), SQL_IS_UINTEGER);
    if (!text_view(cursor.name).empty() && !std::exchange(statement.has_cursor_name, true))
        SQLSetCursorName(handle, sql_text(cursor.name), SQL_NTS);
}

int prepare_text(cursor_rec& cursor, odbc_stmt_rec& statement, const char* text) {
    const StatementHandle& handle = statement.handle;
    set_up_handle(cursor, statement);

    if (is_catalog_statement(text)) {
        statement.catalog = CatalogCall::of(text);
        return statement.catalog ? 0 : DM_NOTSUPPORTED;
    }
    if (const std::optional<std::size_t> most = data_of(cursor.connection)->source.most_markers;
        most && std::cmp_greater(cursor.bind_count, *most)) {
        return record_error(0, format_text("The statement has %d bind markers: the data source takes at most %d in one "
                                           "statement.",
                                           cursor.bind_count, static_cast<int>(*most)));
    }
    statement.parameters.assign(static_cast<size_t>(cursor.bind_count), {});
    const std::optional<ProcedureCall> call = as_procedure_call(text, has_outputs(cursor));
    statement.prepared_text = call ? "" : text;
    statement.sent_text = call ? call->text : text;
    statement.changes_tables = may_change_tables(text);
    statement.only_reads_rows = only_reads_rows(text, data_of(cursor.connection)->source.functions_may_write);
    statement.is_query = only_reads_rows(text, false);
    statement.has_return_value = call && call->has_return_value && cursor.binds;
    if (statement.has_return_value) cursor.binds->type |= DM_TYPE_OUTPUT;
    statement.described_at = data_of(cursor.connection)->columns.generation();
    return handle.check(SQLPrepare(handle, sql_text(statement.sent_text), SQL_NTS));
}

// What the source told of a prepared statement's parameters and result columns holds while the tables stay as they
// were. Once they may have changed (another program may change them once a transaction has ended), the statement is
// prepared again and its parameters described again before it next runs: within a transaction nothing is asked again.
int renew_description(const cursor_rec& cursor, odbc_stmt_rec& statement) {
    odbc_conn_rec& data = *data_of(cursor.connection);
    const std::uint64_t now = data.columns.generation();
    if (statement.sent_text.empty() || statement.described_at == now) return 0;
    const ConnectionHandle& connection = statement.own_connection ? statement.own_connection : data.handle;
    data.columns.catch_up(connection);
    close_result(statement);
    for (Parameter& parameter : statement.parameters) parameter.forget_description();
    statement.marker_types.reset();
    // A source may keep on the handle what it once described: PostgreSQL's keeps the parameters' types.
    drop_handle(statement);
    if (const int error = close_or_allocate(statement.handle, connection, data)) return error;
    set_up_handle(cursor, statement);
    const StatementHandle& handle = statement.handle;
    if (const int error = handle.check(SQLPrepare(handle, sql_text(statement.sent_text), SQL_NTS))) return error;
    statement.described_at = now;
    return 0;
}

// Prepares the statement again and binds its values by their new types.
int describe_again(cursor_rec& cursor, odbc_stmt_rec& statement) {
    statement.described_at.reset();
    int number = 0;
    for (const dm_bind_rec* bind = cursor.binds; bind; bind = bind->next) {
        if (const int error = bind_value(cursor, ++number, *bind)) return error;
    }
    return renew_description(cursor, statement);
}

SQLRETURN run(odbc_stmt_rec& statement) {
    statement.was_executed = true;
    const SQLRETURN code = statement.unprepared_text
                               ? SQLExecDirect(statement.handle, sql_text(*statement.unprepared_text), SQL_NTS)
                               : SQLExecute(statement.handle);
    return exchange_streams(statement.handle, statement.parameters, code);
}

// How PostgreSQL refuses to run a statement whose result columns changed their types after it was prepared. Other
// features that a source lacks give it too: a statement prepared anew meets them again.
constexpr std::string_view columns_changed_state = "0A000";

bool found_columns_changed(const odbc_stmt_rec& statement, SQLRETURN code) {
    return code == SQL_ERROR && !statement.sent_text.empty() && statement.handle.reported(columns_changed_state);
}

// What the connection knows of its tables' columns lasts while no statement of its own may have changed them.
void note_statement(odbc_conn_rec& data, const char* text) {
    if (!is_catalog_statement(text) && may_change_tables(text)) data.columns.forget();
}

void forget_statement(odbc_stmt_rec& statement) {
    close_result(statement);
    if (!statement.parameters.empty()) SQLFreeStmt(statement.handle, SQL_RESET_PARAMS);
    statement.parameters.clear();
    statement.prepared_text.clear();
    statement.sent_text.clear();
    statement.changes_tables = statement.only_reads_rows = statement.is_query = statement.run_was_bounded = false;
    statement.described_at.reset();
    statement.marker_types.reset();
    statement.catalog.reset();
    statement.unprepared_text.reset();
    statement.has_return_value = statement.result_is_waiting = false;
}

int prepare_in(cursor_rec& cursor, odbc_stmt_rec& statement, const char* text) {
    odbc_conn_rec& data = *data_of(cursor.connection);
    note_statement(data, text);
    forget_statement(statement);
    if (std::exchange(data.immediate_has_rows, false) && &cursor == cursor.connection->default_cursor) {
        drop_handle(statement);
        statement.handle = std::move(data.immediate);
        statement.unprepared_text = text;
        statement.only_reads_rows = only_reads_rows(text, data.source.functions_may_write);
        statement.was_executed = statement.result_is_waiting = true;
        return 0;
    }
    const ConnectionHandle& connection = statement.own_connection ? statement.own_connection : data.handle;
    if (const int error = close_or_allocate(statement.handle, connection, data)) return error;
    return prepare_text(cursor, statement, text);
}

}  // namespace

std::vector<odbc_stmt_rec*> statements_of(const connection_rec& connection) {
    std::vector<odbc_stmt_rec*> statements{data_of(connection.default_cursor)};
    for (const cursor_rec* cursor = connection.cursors; cursor; cursor = cursor->next)
        statements.push_back(data_of(cursor));
    std::erase(statements, nullptr);
    return statements;
}

void set_concurrency(const StatementHandle& handle, int concurrency) {
    if (handle && concurrency != 0)
        SQLSetStmtAttr(handle, SQL_ATTR_CONCURRENCY, sql_number(static_cast<unsigned>(concurrency)), SQL_IS_INTEGER);
}

int execute_immediate(odbc_conn_rec& data, const char* text) {
    data.immediate_has_rows = false;
    if (data.source.has_one_active_statement || is_catalog_statement(text)) return DM_DRIVER_NEEDS_CURSOR;
    note_statement(data, text);
    if (const int error = close_or_allocate(data.immediate, data.handle, data)) return error;
    const SQLRETURN code = SQLExecDirect(data.immediate, sql_text(text), SQL_NTS);
    const int result = inspect_result(data.immediate, code, data.immediate_has_rows);
    if (data.commits_each_statement()) data.columns.forget();
    return data.immediate_has_rows ? DM_DRIVER_NEEDS_CURSOR : result;
}

// A cursor that was prepared before keeps its data after a failure: its own connection may be in a transaction.
int prepare(cursor_rec& cursor, const char* text) {
    if (odbc_stmt_rec* const statement = data_of(&cursor)) return prepare_in(cursor, *statement, text);

    odbc_conn_rec& data = *data_of(cursor.connection);
    auto statement = std::make_unique<odbc_stmt_rec>();
    // The connection of a cursor closed within the transaction serves the next cursor, with what it holds: a
    // transaction keeps no more connections than it has cursors open at once.
    std::vector<ClosedCursorConnection>& closed = data.closed_cursor_connections;
    if (data.source.has_one_active_statement && !closed.empty()) {
        statement->own_connection = std::move(closed.back().handle);
        statement->earlier_cursors = std::move(closed.back().cursors);
        closed.pop_back();
        statement->own_connection_holds_changes = true;
    } else if (data.source.has_one_active_statement) {
        if (const int error = connect_another(data, statement->own_connection)) return error;
    }
    cursor.driver_data = statement.release();
    const int result = prepare_in(cursor, *data_of(&cursor), text);
    if (result != 0) close(cursor);
    return result;
}

int bind_value(cursor_rec& cursor, int number, const dm_bind_rec& bind) {
    odbc_stmt_rec& statement = *data_of(&cursor);
    DataSource& source = data_of(cursor.connection)->source;
    if (statement.catalog) return statement.catalog->set_argument(number, bind, source);
    if (number < 1 || number > std::ssize(statement.parameters)) return DM_BIND_COUNT;
    // A result that is still open may write to the outputs as it closes.
    if (!(cursor.state & DM_CURSOR_MORE_RESULTS)) {
        close_result(statement);
        if (const int error = renew_description(cursor, statement)) return error;
    }
    const auto column_type = [&] {
        if (!statement.marker_types) {
            odbc_conn_rec& data = *data_of(cursor.connection);
            const StatementColumns columns = columns_of_markers(statement.prepared_text);
            const bool fits = columns.markers.size() == statement.parameters.size();
            const ConnectionHandle& connection = statement.own_connection ? statement.own_connection : data.handle;
            statement.marker_types =
                fits ? data.columns.marker_column_types(connection, columns) : std::vector<SQLSMALLINT>{};
        }
        const auto index = static_cast<size_t>(number - 1);
        return index < statement.marker_types->size() ? (*statement.marker_types)[index]
                                                      : SQLSMALLINT{SQL_UNKNOWN_TYPE};
    };
    return bind_parameter(statement.handle, source, statement.parameters[static_cast<size_t>(number - 1)], number, bind,
                          column_type);
}

int execute(cursor_rec& cursor) {
    odbc_stmt_rec& statement = *data_of(&cursor);
    if (statement.catalog) return call_catalog(cursor, statement);
    if (std::exchange(statement.result_is_waiting, false)) return enter_result(cursor, statement, SQL_SUCCESS);
    if (cursor.state & DM_CURSOR_MORE_RESULTS) return next_result(cursor, statement);

    odbc_conn_rec& data = *data_of(cursor.connection);
    const bool is_own_transaction = data.commits_each_statement();
    close_result(statement);
    if (const int error = renew_description(cursor, statement)) return error;
    const BoundedWait wait(cursor, WaitingCall::run);
    SQLRETURN code = run(statement);
    // Another program changed the table between the statement's preparation and its run. Prepared anew it runs again
    // where it is a transaction of its own; within a larger one, whose earlier work the refusal may have undone, the
    // refusal stands, and the next run is prepared anew.
    if (found_columns_changed(statement, code)) {
        statement.described_at.reset();
        if (is_own_transaction) {
            if (const int error = describe_again(cursor, statement)) return error;
            code = run(statement);
        }
    }
    const int result = enter_result(cursor, statement, code);
    wait.tell_if_stopped(code);
    const bool has_only_read = (cursor.state & DM_CURSOR_HAS_RESULT) && statement.only_reads_rows;
    if (statement.own_connection && !is_own_transaction && !has_only_read)
        statement.own_connection_holds_changes = true;
    const std::uint64_t described_now = data.columns.generation();
    if (statement.changes_tables || is_own_transaction) data.columns.forget();
    // Within a transaction only the connection's own statements change the tables: one that may have changed them
    // calls for the others to be described again, but what it was told of itself still holds (a procedure's
    // parameters stay as they were).
    if (!is_own_transaction && statement.described_at == described_now)
        statement.described_at = data.columns.generation();
    return result;
}

int reset(cursor_rec& cursor) {
    odbc_stmt_rec* const statement = data_of(&cursor);
    if (!statement) return 0;
    forget_statement(*statement);
    // Not every driver forgets that a handle has fetched arrays.
    if (!statement->row_states.empty()) drop_handle(*statement);
    return 0;
}

int close(cursor_rec& cursor) {
    const std::unique_ptr<odbc_stmt_rec> statement(data_of(&cursor));
    cursor.driver_data = nullptr;
    odbc_conn_rec& data = *data_of(cursor.connection);
    if (&cursor == cursor.connection->default_cursor) data.immediate = {};
    if (!statement) return 0;
    statement->handle = {};
    if (!statement->own_connection) return 0;
    // Another connection may come to have the same handle.
    data.columns.forget();
    statement->earlier_cursors.emplace_back(text_view(cursor.name));
    return close_cursor_connection(data, {std::move(statement->own_connection), std::move(statement->earlier_cursors)},
                                   statement->own_connection_holds_changes);
}

int take_output_count(odbc_stmt_rec& statement) {
    if (!statement.results_consumed || std::exchange(statement.outputs_delivered, true)) return 0;
    return static_cast<int>(std::ranges::count_if(statement.parameters, &Parameter::is_output));
}

int describe_output(odbc_stmt_rec& statement, dm_param_block& block) {
    int number = 0;
    const auto found = std::ranges::find_if(statement.parameters, [&](const Parameter& parameter) {
        return parameter.is_output() && ++number == block.index;
    });
    if (found == statement.parameters.end()) return DM_BIND_COUNT;
    describe_output(*found, block);
    return 0;
}

std::optional<int> return_value(const odbc_stmt_rec& statement) {
    if (!statement.has_return_value || !statement.results_consumed) return std::nullopt;
    return integer_output(statement.parameters.front());
}

}  // namespace kov::odbc
