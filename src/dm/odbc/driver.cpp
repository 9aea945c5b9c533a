#include "dm/odbc/driver.h"

#include <algorithm>

#include "dm/driver_calls.h"
#include "dm/engine.h"
#include "dm/odbc/dates.h"
#include "dm/odbc/environment.h"
#include "dm/odbc/options.h"
#include "dm/odbc/results.h"
#include "kpl/functions/rows.h"
#include "runtime/boundary.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

using namespace odbc;

constexpr dm_keyword own_options[] = {
    {"COMPLETION", completion_option},          {"CONN_STRING", conn_string_option}, {"DATASOURCE", source_option},
    {"DISCONNECT_BEHAVIOR", disconnect_option}, {"LOGIN_TIMEOUT", timeout_option},
};
constexpr int own_option_order[std::size(own_options)] = {source_option, conn_string_option, -1, -1, -1};

constexpr int diagnostic_occurrences = 20;

void describe_engine(engine_rec& engine) {
    engine.model_prefix = "odb";
    engine.option_mask =
        1 << DM_OPTION_DATABASE | 1 << DM_OPTION_PASSWORD | 1 << DM_OPTION_USER | 1 << DM_OPTION_SECURE;
    engine.option_table = own_options;
    engine.option_count = static_cast<int>(std::size(own_options));
    engine.option_display_order = own_option_order;
    engine.case_handling = DM_DEFAULT_CASE;
    engine.flags = DM_ENGINE_OWN_AUTOCOMMIT | DM_ENGINE_ARRAY_FETCH | DM_ENGINE_REDESCRIBE | DM_ENGINE_IMMEDIATE |
                   DM_ENGINE_MANY_CONNECTED | DM_ENGINE_MANY_DECLARED;
    engine.flags2 = DM_ENGINE_KEEPS_ABSENT_PARTS;
    engine.named_cursor_limit = DM_MAX_CURSORS;
    engine.quote_characters = "'";
    engine.bind_marker = '?';
    engine.named_markers = 0;
    engine.error_occurrences = engine.warning_occurrences = diagnostic_occurrences;
    engine.error_sqlstate_occurrences = engine.warning_sqlstate_occurrences = diagnostic_occurrences;
    engine.private_area_size = sizeof(odbc_env_rec);
    install_kpl_functions({KPL_FUNCTION(dm_odb_preserves_cursor, "()")});
    odbc_engine.remember(engine);
}

template <typename Record>
Record& object_of(const dm_param_block& block) {
    return *static_cast<Record*>(block.object);
}

const char* text_of(const dm_param_block& block) { return block.object ? static_cast<const char*>(block.object) : ""; }

int answer_text(dm_param_block& block, std::string_view text) {
    block.value = static_cast<int>(copy_text({block.text, dm_scratch_size / 2}, text));
    return 0;
}

int answer_handle(dm_param_block& block, SQLHANDLE* handle) {
    block.object = handle;
    block.index = block.length = sizeof(SQLHANDLE);
    return 0;
}

// The end of every statement asks for this.
int answer_return_value(engine_rec& engine) {
    if (odbc_conn_rec* const data = data_of(engine.current_connection)) data->immediate_has_rows = false;
    const odbc_stmt_rec* const statement = data_of(engine.current_cursor);
    const std::optional<int> value = statement ? return_value(*statement) : std::nullopt;
    engine.parameters.value = value.has_value();
    engine.return_value = value.value_or(0);
    return 0;
}

int on_statement(int operation, engine_rec& engine, dm_param_block& block) {
    odbc_stmt_rec* const statement = data_of(engine.current_cursor);
    if (!statement || !statement->handle) return DM_NO_CURSOR;
    cursor_rec& cursor = *engine.current_cursor;
    switch (operation) {
        case DM_OP_BIND_PARAMETER: return bind_value(cursor, block.index, object_of<dm_bind_rec>(block));
        case DM_OP_EXECUTE: return execute(cursor);
        case DM_OP_COLUMN_COUNT: return count_columns(*statement, block.index);
        case DM_OP_DESCRIBE_COLUMN: return describe_column(*statement, block);
        case DM_OP_BIND_COLUMN: return bind_column(cursor, block.index, object_of<dm_column_rec>(block));
        case DM_OP_FETCH: return fetch(cursor, block.index);
        case DM_OP_COLUMN_DATA: complete_column(*statement, block.index, object_of<dm_column_rec>(block)); return 0;
        case DM_OP_RETURN_COUNT: block.index = take_output_count(*statement); return 0;
        default: return describe_output(*statement, block);
    }
}

// The close that the transaction manager hears of, while it does: its connection has no driver data any more.
struct HeardClose {
    const connection_rec* connection = nullptr;
    const std::vector<std::string>* committed_before_refusal = nullptr;
} heard_close;

// Closing a connection, or pooling it, ends its transaction as its disconnect behavior says: the transaction manager,
// which keeps what its saves wrote until the transaction ends, hears how. Only a commit that succeeded counts as one,
// also where the disconnection after it failed.
int closed(const connection_rec& connection, Closing closing) {
    const TransactionEnd how = closing.committed ? TransactionEnd::committed
                               : closing.commits ? TransactionEnd::commit_refused
                                                 : TransactionEnd::rolled_back;
    const ScopedValue heard(heard_close, HeardClose{&connection, &closing.committed_before_refusal});
    call_database_hook(DatabaseEvent::transaction_ended, static_cast<int>(how), 0, 0, &connection);
    return closing.result;
}

// Switching autocommit on commits what waits. Some drivers answer the switch as done where that commit is refused
// (PostgreSQL's, which has then undone the work), so it is committed first, as COMMIT commits it: where it is refused,
// autocommit stays off. The transaction manager hears of a commit that is not followed by the switch.
int switch_autocommit_on(connection_rec& connection) {
    if (!autocommit_on_commits(connection)) return set_autocommit(connection, true);
    const int committed = end_transaction(connection, SQL_COMMIT);
    const int switched = committed != 0 ? committed : set_autocommit(connection, true);
    if (switched != 0) {
        const TransactionEnd how = committed == 0 ? TransactionEnd::committed : TransactionEnd::commit_refused;
        call_database_hook(DatabaseEvent::transaction_ended, static_cast<int>(how), 0, 0, &connection);
    }
    return switched;
}

int on_connection(int operation, engine_rec& engine, dm_param_block& block) {
    odbc_conn_rec* const data = data_of(engine.current_connection);
    if (!data) return DM_NOTLOGGEDON;
    connection_rec& connection = *engine.current_connection;
    switch (operation) {
        case DM_OP_DISCONNECT: return closed(connection, disconnect(connection));
        case DM_OP_POOL_CONNECTION: return closed(connection, prepare_for_pool(*data));
        case DM_OP_BEGIN: return begin_transaction(connection);
        case DM_OP_COMMIT: return end_transaction(connection, SQL_COMMIT);
        case DM_OP_ROLLBACK: return end_transaction(connection, SQL_ROLLBACK);
        case DM_OP_AUTOCOMMIT_ON: return switch_autocommit_on(connection);
        case DM_OP_AUTOCOMMIT_OFF: return set_autocommit(connection, false);
        case DM_OP_EXECUTE_IMMEDIATE: return execute_immediate(*data, text_of(block));
        case DM_OP_PREPARE: return prepare(*engine.current_cursor, text_of(block));
        case DM_OP_RESET_CURSOR: return reset(*engine.current_cursor);
        case DM_OP_CLOSE_CURSOR: return close(*engine.current_cursor);
        case DM_OP_CONNECTION_HANDLE: return answer_handle(block, data->handle.address());
        default: {
            odbc_stmt_rec* const statement = data_of(engine.current_cursor);
            return answer_handle(block, statement ? statement->handle.address() : nullptr);
        }
    }
}

int on_value(int operation, const engine_rec& engine, dm_param_block& block) {
    switch (operation) {
        case DM_OP_DATE_TO_LITERAL: {
            const odbc_conn_rec* const data = data_of(engine.current_connection);
            const bool complete = data && data->source.dialect.complete_date_literals;
            return answer_text(block, date_literal(object_of<dm_date_rec>(block), complete));
        }
        case DM_OP_DATE_TO_NATIVE: return answer_text(block, date_text(object_of<dm_date_rec>(block)));
        case DM_OP_DATE_FROM_NATIVE: {
            const std::optional<dm_date_rec> date = read_date(text_view(block.text));
            if (date) object_of<dm_date_rec>(block) = *date;
            return date ? 0 : DM_DRIVER_FAILED;
        }
        case DM_OP_COLUMN_LENGTH: {
            auto& column = object_of<dm_column_rec>(block);
            column.row_length = row_length_for(data_of(engine.current_cursor), block.index, column);
            return 0;
        }
        default: {
            auto& bind = object_of<dm_bind_rec>(block);
            const bool is_output = bind.type & (DM_TYPE_OUTPUT | DM_TYPE_INPUT_OUTPUT);
            if (!is_output && (bind.type & DM_TYPE_MASK) != DM_TYPE_BINARY) bind.length = std::max(bind.length, 1);
            return 0;
        }
    }
}

int answer_operation(int operation) {
    engine_rec& engine = *dm_current_engine;
    dm_param_block& block = engine.parameters;
    switch (operation) {
        case DM_OP_INIT: describe_engine(engine); return 0;
        case DM_OP_INIT_PRIVATE_AREA: return open_environment(engine);
        case DM_OP_CLOSE_ENGINE:
            close_environment();
            odbc_engine.forget(engine);
            return 0;
        case DM_OP_CONNECT: return odbc::connect(*engine.current_connection);
        case DM_OP_PROCEDURE_RESULT: return answer_return_value(engine);

        case DM_OP_SET_DRIVER_OPTION: return set_driver_option(engine, text_of(block), block.value);
        case DM_OP_GET_DRIVER_OPTION: return get_driver_option(engine, text_of(block), block.value);
        case DM_OP_SET_CONNECTION_OPTION: return set_connection_option(engine, text_of(block), block.value);
        case DM_OP_GET_CONNECTION_OPTION: return get_connection_option(engine, text_of(block), block.value);
        case DM_OP_NO_MORE_ROWS_CODE:
            if (environment().no_more_rows_value != 0) block.object = environment().no_more_rows_text.data();
            return 0;

        case DM_OP_DISCONNECT:
        case DM_OP_POOL_CONNECTION:
        case DM_OP_BEGIN:
        case DM_OP_COMMIT:
        case DM_OP_ROLLBACK:
        case DM_OP_AUTOCOMMIT_ON:
        case DM_OP_AUTOCOMMIT_OFF:
        case DM_OP_EXECUTE_IMMEDIATE:
        case DM_OP_PREPARE:
        case DM_OP_RESET_CURSOR:
        case DM_OP_CLOSE_CURSOR:
        case DM_OP_CONNECTION_HANDLE:
        case DM_OP_CURSOR_HANDLE: return on_connection(operation, engine, block);

        case DM_OP_BIND_PARAMETER:
        case DM_OP_EXECUTE:
        case DM_OP_COLUMN_COUNT:
        case DM_OP_DESCRIBE_COLUMN:
        case DM_OP_BIND_COLUMN:
        case DM_OP_FETCH:
        case DM_OP_COLUMN_DATA:
        case DM_OP_RETURN_COUNT:
        case DM_OP_RETURN_VALUE: return on_statement(operation, engine, block);

        case DM_OP_DATE_TO_LITERAL:
        case DM_OP_DATE_TO_NATIVE:
        case DM_OP_DATE_FROM_NATIVE:
        case DM_OP_COLUMN_LENGTH:
        case DM_OP_PARAMETER_LENGTH: return on_value(operation, engine, block);

        default:
            if (operation < DM_OP_JOIN_OPENING || operation > DM_OP_JOIN_WHERE_TEXT) return 0;
            block.text = allocate_text("");  // the usual wording will do
            return block.text ? 0 : SM_MALLOC;
    }
}

// Some drivers tell a failure on a connection that has ended by a general SQLSTATE (HY000). Where the driver knows
// that the connection has ended, the failure is also told as a lost connection, after the driver's own words, so that
// a caller finds it by the class of connection failures whatever the driver.
int told_whether_lost(const engine_rec& engine, int result) {
    if (result != DM_DRIVER_FAILED || noted_connection_failure()) return result;
    const odbc_stmt_rec* const statement = data_of(engine.current_cursor);
    const odbc_conn_rec* const data = data_of(engine.current_connection);
    const ConnectionHandle* const handle = statement && statement->own_connection ? &statement->own_connection
                                           : data                                 ? &data->handle
                                                                                  : nullptr;
    if (handle && *handle && has_ended(*handle))
        record_error_after_others("The connection to the database has ended.", lost_link_state);
    return result;
}

}  // namespace

// Running out of memory is an answer like any other, which the database manager's report shows.
int odb_support(int operation) {
    return rt_boundary_with(
        [&] {
            start_noting();
            return told_whether_lost(*dm_current_engine, answer_operation(operation));
        },
        [] { return int{SM_MALLOC}; });
}

bool dm_odb_autocommits() {
    const odbc_conn_rec* const data = current_own_data();
    return data && data->source.has_autocommit && data->wants_autocommit && !data->in_transaction;
}

bool dm_odb_commits_each_statement() {
    const odbc_conn_rec* const data = current_own_data();
    return data && (!data->source.has_autocommit || (data->wants_autocommit && !data->in_transaction));
}

bool dm_odb_in_transaction() {
    const odbc_conn_rec* const data = current_own_data();
    return data && data->in_transaction;
}

bool dm_odb_refused_commit_stands(const connection_rec* connection) {
    const odbc_conn_rec* const data = own_data_of(connection);
    return data && data->refused_commit_stands;
}

bool dm_odb_committed_before_refusal(const connection_rec* connection, std::string_view cursor) {
    const odbc_conn_rec* const data = own_data_of(connection);
    const std::vector<std::string>* const committed = connection && connection == heard_close.connection
                                                          ? heard_close.committed_before_refusal
                                                      : data ? &data->committed_before_refusal
                                                             : nullptr;
    return committed &&
           std::ranges::any_of(*committed, [&](const std::string& name) { return same_cursor(name, cursor); });
}

bool dm_odb_cursors_have_connections(const connection_rec* connection) {
    const odbc_conn_rec* const data = own_data_of(connection);
    return data && data->source.has_one_active_statement;
}

std::size_t dm_odb_most_bound_values() {
    odbc_conn_rec* const data = current_own_data();
    return data ? odbc::most_bound_values(data->handle, data->source) : odbc::fewest_bound_values;
}

int dm_odb_preserves_cursor() {
    const odbc_conn_rec* const data = current_own_data();
    const auto preserves = [&](SQLUSMALLINT question) {
        SQLUSMALLINT behavior = 0;
        return succeeded(get_info(data->handle, question, behavior)) && behavior == SQL_CB_PRESERVE;
    };
    return data && data->source.api_conformance != 0 && preserves(SQL_CURSOR_COMMIT_BEHAVIOR) &&
           preserves(SQL_CURSOR_ROLLBACK_BEHAVIOR);
}

}  // namespace kov
