#include "dm/odbc/bounded_wait.h"

#include <algorithm>
#include <span>

#include "runtime/format.h"
#include "runtime/text.h"

namespace kov::odbc {
namespace {

// How sources tell that the time a statement may take has passed: ODBC's own, and PostgreSQL's (its statement
// timeout).
constexpr std::string_view timeout_states[] = {"HYT00", "57014"};
// How PostgreSQL tells that its own bound on a wait for a lock has passed (its lock timeout).
constexpr std::string_view lock_wait_states[] = {"55P03"};

bool others_hold_changes(const connection_rec& connection, const odbc_stmt_rec& statement) {
    if (!data_of(&connection)->closed_cursor_connections.empty()) return true;
    const std::vector<odbc_stmt_rec*> others = statements_of(connection);
    return std::ranges::any_of(
        others, [&](const odbc_stmt_rec* other) { return other != &statement && other->own_connection_holds_changes; });
}

template <typename Handle>
bool reported_any_of(const Handle& handle, std::span<const std::string_view> states) {
    return std::ranges::any_of(states, [&](std::string_view state) { return handle.reported(state); });
}

}  // namespace

BoundedWait::BoundedWait(const cursor_rec& cursor, WaitingCall call) : cursor_(cursor) {
    odbc_stmt_rec& statement = *data_of(&cursor);
    const odbc_conn_rec& data = *data_of(cursor.connection);
    if (!statement.own_connection || data.commits_each_statement()) return;
    const bool is_run = call == WaitingCall::run;
    const bool bounds_at_runs = data.source.bounds_waits_only_at_runs;
    const bool is_beside_changes = others_hold_changes(*cursor.connection, statement);
    if (is_run) statement.run_was_bounded = false;
    if (!is_beside_changes && !(is_run && bounds_at_runs && statement.is_query)) {
        bound_is_ours_ = !is_run && bounds_at_runs && statement.run_was_bounded;
        return;
    }
    SQLULEN own = 0;
    if (succeeded(SQLGetStmtAttr(statement.handle, SQL_ATTR_QUERY_TIMEOUT, &own, 0, nullptr)) && own != 0) return;
    is_beside_changes_ = is_beside_changes;
    sets_bound_ = bound_is_ours_ = succeeded(SQLSetStmtAttr(statement.handle, SQL_ATTR_QUERY_TIMEOUT,
                                                            sql_number(longest_wait_beside_changes), SQL_IS_UINTEGER));
    if (is_run) statement.run_was_bounded = bound_is_ours_;
}

BoundedWait::~BoundedWait() {
    if (sets_bound_) SQLSetStmtAttr(data_of(&cursor_)->handle, SQL_ATTR_QUERY_TIMEOUT, sql_number(0), SQL_IS_UINTEGER);
}

void BoundedWait::tell_if_stopped(SQLRETURN code) const {
    if (code != SQL_ERROR) return;
    const StatementHandle& handle = data_of(&cursor_)->handle;
    const DataSource& source = data_of(cursor_.connection)->source;
    constexpr std::string_view reason =
        "it may need rows that another cursor of this transaction changed, which stay locked until the transaction is "
        "committed or rolled back.";
    // Some sources ignore the bound, and end the wait by their own (SQLite by its busy timeout).
    if (bound_is_ours_ && reported_any_of(handle, timeout_states)) {
        constexpr std::string_view rule =
            "the longest that a query waits within a transaction whose cursors each have a connection of their own.";
        record_error_after_others(
            format_text("The statement was stopped after waiting %d seconds%s%s", longest_wait_beside_changes,
                        is_beside_changes_ ? ": " : ", ", is_beside_changes_ ? reason : rule),
            timeout_states[0]);
    } else if (is_beside_changes_ &&
               (reported_any_of(handle, lock_wait_states) ||
                (source.lock_wait_passed_code && handle.reported_native(*source.lock_wait_passed_code)))) {
        record_error_after_others(format_text("The data source stopped the statement's wait for a lock: %s", reason),
                                  timeout_states[0]);
    }
}

BoundedCommit::BoundedCommit(const odbc_conn_rec& data, const ConnectionHandle& handle, const cursor_rec& cursor)
    : handle_(handle),
      cursor_(same_cursor(text_view(cursor.name), "default_cursor") ? "the default cursor"
                                                                    : "cursor " + std::string(text_view(cursor.name))) {
    const odbc_stmt_rec* const statement = data_of(&cursor);
    if (!data.source.lock_wait_bound || !statement) return;
    SQLULEN own = 0;
    if (!succeeded(SQLGetStmtAttr(statement->handle, SQL_ATTR_QUERY_TIMEOUT, &own, 0, nullptr))) own = 0;
    const int seconds = own != 0 ? static_cast<int>(std::min<SQLULEN>(own, INT32_MAX)) : longest_wait_beside_changes;
    // Its own statement, whose failure the commit's words would not explain: the wait is then as before.
    StatementHandle bound;
    const std::string text = data.source.lock_wait_bound(std::chrono::seconds(seconds));
    if (succeeded(bound.allocate(handle)) && succeeded(SQLExecDirect(bound, sql_text(text), SQL_NTS)) &&
        succeeded(SQLFetch(bound))) {
        seconds_ = seconds;
    }
}

void BoundedCommit::tell_if_stopped() const {
    if (!reported_any_of(handle_, lock_wait_states)) return;
    const std::string reason = "the rows still to come of " + cursor_ +
                               ", which the data source reads as it commits, may need rows that another cursor of "
                               "this transaction holds locked until it commits.";
    record_error_after_others(
        seconds_ != 0 ? format_text("The commit was stopped after waiting %d seconds: %s", seconds_, reason.c_str())
                      : "The data source stopped the commit's wait for a lock: " + reason,
        timeout_states[0]);
}

}  // namespace kov::odbc
