#include "dm/execution.h"

#include <algorithm>
#include <deque>

#include "dm/cursor.h"
#include "dm/data/fetch.h"
#include "dm/driver_calls.h"
#include "dm/outer_joins.h"
#include "dm/tokens.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

// Takes the words off the statement's front that are meant for us and the driver, not for the database.
void take_leading_words(Cursor& cursor) {
    const Engine& engine = cursor.engine();
    std::string_view rest = cursor.statement;
    const std::span prefixes(engine.statement_prefix_table, static_cast<std::size_t>(engine.statement_prefix_count));
    cursor.state |= dm_token_keyword(rest, prefixes).value_or(0);

    std::string_view first_word = rest;
    cursor.set(DM_CURSOR_HAS_RESULT, dm_token_is(first_word, "SELECT"));
    constexpr std::string_view remote_call = "RPC";
    if (dm_token_is(first_word = rest, remote_call)) {
        cursor.set(DM_CURSOR_RPC);
        rest = rt_skip_blanks(rest).substr(remote_call.size());
    }
    cursor.statement.erase(0, cursor.statement.size() - rest.size());
}

// The values that a procedure has returned, as columns over the driver's buffers.
class ReturnedValues {
public:
    // False at the end of the list.
    bool add(const Engine& engine) {
        const dm_param_block& answer = engine.parameters;
        if (answer.value < 1) return false;
        Column& column = *columns_.emplace_back(std::make_unique<Column>(std::string(text_view(answer.text))));
        column.size = column.bound_row_length = answer.index;
        column.described_length = answer.length;
        column.row_length = answer.row;
        column.data = answer.object;
        column.indicators = engine.indicators;

        const auto rows = static_cast<std::size_t>(rows_.emplace_back(std::max(engine.row_count, 0)));
        Arrays& arrays = arrays_.emplace_back();
        arrays.lengths.assign(rows, static_cast<unsigned short>(column.size));
        arrays.long_lengths.assign(rows, column.size);
        column.lengths = arrays.lengths.data();
        column.long_lengths = arrays.long_lengths.data();

        const bool is_null = !column.indicators && column.size == 0;
        if (is_null) column.indicators = (arrays.indicators = std::vector<short>(rows, -1)).data();
        const int type = (answer.type & ~dm_type_number_as_text) | (is_null ? DM_TYPE_NULL : 0);
        column.described_type = column.binding_type = type;
        if (answer.type & dm_type_number_as_text) column.binding_type = (type & ~DM_TYPE_MASK) | DM_TYPE_CHAR;
        return true;
    }

    int store(Cursor& cursor) {
        link_records(columns_);
        return columns_.empty() ? 0 : dm_store_returned(cursor, columns_, rows_);
    }

private:
    struct Arrays {
        std::vector<short> indicators;
        std::vector<unsigned short> lengths;
        std::vector<int> long_lengths;
    };

    Columns columns_;
    std::vector<int> rows_;
    std::deque<Arrays> arrays_;
};

int dm_return_values(Cursor& cursor) {
    Engine& engine = cursor.engine();
    engine.parameters.index = 0;
    if (const int error = dm_call_driver(DM_OP_RETURN_COUNT)) return error;

    const ScopedValue statement_rows(engine.row_count, 0);
    ReturnedValues values;
    for (int number = 1, count = engine.parameters.index; number <= count; ++number) {
        engine.parameters = {};
        engine.parameters.index = number;
        engine.parameters.value = static_cast<int>(dm_max_name_length);
        engine.parameters.text = dm_scratch_buffer().data();
        *engine.parameters.text = '\0';
        engine.row_count = 1;
        engine.indicators = nullptr;
        if (const int error = dm_call_driver(DM_OP_RETURN_VALUE)) return error;
        if (!values.add(engine)) break;
    }
    return values.store(cursor);
}

// Nothing when the current result has no columns.
std::optional<int> fetch_first_rows(Cursor& cursor) {
    if (!cursor.has(DM_CURSOR_HAS_RESULT)) return std::nullopt;
    cursor.progress = {};
    cursor.rows_per_fetch = 0;
    if (const int error = dm_scroll_rewind(cursor)) return error;
    if (const int error = dm_fetch_start(cursor, cursor.engine().has(DM_ENGINE_REDESCRIBE))) return error;
    if (cursor.select_columns.empty()) return std::nullopt;

    dm_column_names_put(cursor);
    const int result = dm_fetch_rows(cursor);
    cursor.set(DM_CURSOR_FETCHED);
    return dm_cursor_gone(cursor) ? DM_NO_CURSOR : result;
}

int commit_after(int result) {
    const int error = dm_unless_end_of_results(result) == 0 ? dm_autocommit() : 0;
    return error != 0 ? error : result;
}

int deliver_results(Cursor& cursor) {
    for (;;) {
        const int executed = dm_call_driver(DM_OP_EXECUTE);
        dm_tell_statement_run(cursor.connection);
        if (executed == DM_END_OF_PROC && cursor.has(DM_CURSOR_NO_MORE_ROWS)) return DM_NO_MORE_ROWS;
        if (dm_unless_end_of_results(executed) != 0) return executed;

        if (executed == 0 && !cursor.has(DM_CURSOR_HAS_RESULT))
            dm_tell_rows_changed(cursor.connection, cursor.statement);
        std::optional<int> fetched;
        if (executed == 0) fetched = fetch_first_rows(cursor);
        const bool did_fetch = fetched.has_value();
        const int result = did_fetch ? *fetched : executed;
        if (did_fetch && result != 0 && result != DM_NO_MORE_ROWS) return result;
        if (const int error = dm_return_values(cursor)) return error;
        if (dm_cursor_gone(cursor)) return DM_NO_CURSOR;

        if (executed == DM_END_OF_PROC) return commit_after(result);
        const bool rows_remain = did_fetch && result == 0;
        if (cursor.execute_mode == DM_SINGLE_STEP || (rows_remain && cursor.execute_mode != DM_EXECUTE_ALL))
            return result;
        if (!cursor.has(DM_CURSOR_MORE_RESULTS)) return commit_after(result);
    }
}

}  // namespace

int dm_prepare(Cursor& cursor, std::string_view statement) {
    if (const int error = dm_cursor_reset(cursor)) return error;
    cursor.statement = statement;
    if (trim(statement).empty()) return 0;

    take_leading_words(cursor);
    if (const int error = dm_outer_join_rewrite(cursor.statement)) return error;
    if (const int error = dm_bind_scan(cursor)) return error;
    cursor.fetch_flags &= ~DM_FETCH_BLOB;
    dm_parameters().index = cursor.number;
    if (const int error = dm_call_driver_on(DM_OP_PREPARE, cursor.statement.data())) return error;
    // The driver may have found a marker to be a procedure's return value.
    for (const auto& parameter : cursor.parameters) {
        if (parameter->type & DM_TYPE_OUTPUT) parameter->direction = DM_TYPE_OUTPUT;
    }
    cursor.set(DM_CURSOR_PREPARED);
    cursor.was_prepared = true;

    const int rows = cursor.connection->default_buffer_rows;
    if (rows == 0 || cursor.buffer_rows_sent) return 0;
    const int result = dm_set_buffer_rows(cursor, rows);
    cursor.buffer_rows_sent = result == 0;
    return result;
}

int dm_execute(Cursor& cursor, std::string_view values) {
    if (!cursor.has(DM_CURSOR_PREPARED)) return DM_BAD_CMD;
    dm_bind_release(cursor);
    cursor.progress = {};
    cursor.clear(DM_CURSOR_NO_MORE_ROWS);
    // After a failure there is no result to continue.
    cursor.clear(DM_CURSOR_FETCHED);
    if (const int error = dm_scroll_rewind(cursor)) return error;
    if (const int error = dm_bind_values(cursor, values)) return error;
    return deliver_results(cursor);
}

int dm_unless_end_of_results(int result) { return result == DM_END_OF_PROC ? 0 : result; }

int dm_autocommit() {
    if (!dm_current_engine->autocommit) return 0;
    const int result = dm_call_driver(DM_OP_COMMIT_STATEMENT);
    call_database_hook(DatabaseEvent::transaction_ended,
                       static_cast<int>(result == 0 ? TransactionEnd::committed : TransactionEnd::commit_refused), 0, 0,
                       dm_current_engine->current_connection);
    return result;
}

void dm_tell_rows_changed(const connection_rec* connection, std::string_view statement) {
    const int rows = dm_current_engine->row_count;
    if (rows <= 0) return;
    const ChangedRows changed{connection, statement};
    call_database_hook(DatabaseEvent::rows_changed, rows, 0, 0, &changed);
}

void dm_tell_statement_run(const connection_rec* connection) {
    call_database_hook(DatabaseEvent::statement_run, 0, 0, 0, connection);
}

int dm_set_buffer_rows(Cursor& cursor, int rows) {
    const int result = dm_call_driver_with(DM_OP_SET_BUFFER, std::to_string(rows));
    if (result == 0) cursor.buffer_rows = rows;
    return result;
}

}  // namespace kov
