// Preparing and executing a cursor's statement. The functions answer 0, DM_DRIVER_FAILED or a message number.
#pragma once

#include "dm/odbc/catalog.h"
#include "dm/odbc/connection.h"
#include "dm/odbc/parameters.h"

namespace kov::odbc {

// A cursor's driver data.
struct odbc_stmt_rec {
    ConnectionHandle own_connection;  // where the source allows one active statement on each connection
    // A statement that may have changed rows ran on it since its transaction last ended: what it changed waits for the
    // commit.
    bool own_connection_holds_changes = false;
    // The cursors closed within the transaction that had the connection before, whose changes it holds too.
    std::vector<std::string> earlier_cursors;
    StatementHandle handle;
    bool has_cursor_name = false;

    std::optional<CatalogCall> catalog;
    std::vector<Parameter> parameters;
    std::string prepared_text;  // empty for a procedure call
    std::string sent_text;      // as the source was given it to prepare; empty where it prepared nothing
    bool changes_tables = false;
    bool only_reads_rows = false;  // so a result is no sign that it changed nothing
    bool is_query = false;         // it gives rows and writes none, but through the functions it may call
    // Its last run was bounded by us, so that its fetches are too where the driver sends a bound only with a run.
    bool run_was_bounded = false;
    // The generation of the connection's column catalog at which the source described the parameters and the columns;
    // none when it must be asked again.
    std::optional<std::uint64_t> described_at;
    // The types of the columns that the markers stand for, once a value has needed them.
    std::optional<std::vector<SQLSMALLINT>> marker_types;
    bool has_return_value = false;
    // The statement has run as an immediate one: it is not prepared, and its first result is waiting.
    std::optional<std::string> unprepared_text;
    bool result_is_waiting = false;

    bool was_executed = false;
    bool results_consumed = false;  // only then do the outputs hold their values
    bool outputs_delivered = false;

    // For each column of the result, whether it holds exact decimal numbers, which are fetched as their digits where
    // they land as text.
    std::vector<bool> exact_columns;
    // For each column: the lengths of the fetched rows' values, or nothing while it is not bound.
    std::vector<std::vector<SQLLEN>> indicators;
    std::vector<SQLUSMALLINT> row_states;  // as many as the driver is set to fetch at once
    size_t rows_fetched = 0;
};

// Null until the cursor is prepared.
inline odbc_stmt_rec* data_of(const cursor_rec* cursor) {
    return cursor ? static_cast<odbc_stmt_rec*>(cursor->driver_data) : nullptr;
}
std::vector<odbc_stmt_rec*> statements_of(const connection_rec& connection);

// Nothing happens for 0, or without a handle.
void set_concurrency(const StatementHandle& handle, int concurrency);

// DM_DRIVER_NEEDS_CURSOR also when the statement has run and has rows. The default cursor then takes them over in place
// of running it again.
int execute_immediate(odbc_conn_rec& data, const char* text);

int prepare(cursor_rec& cursor, const char* text);
int bind_value(cursor_rec& cursor, int number, const dm_bind_rec& bind);
// With DM_CURSOR_MORE_RESULTS it moves to the next result.
int execute(cursor_rec& cursor);
int reset(cursor_rec& cursor);
int close(cursor_rec& cursor);

// What a procedure gives back. The count is told once.
int take_output_count(odbc_stmt_rec& statement);
int describe_output(odbc_stmt_rec& statement, dm_param_block& block);
std::optional<int> return_value(const odbc_stmt_rec& statement);

}  // namespace kov::odbc
