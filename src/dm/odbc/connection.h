// Connections to data sources, and their transactions.
#pragma once

#include "dm/driver_engine.h"
#include "dm/odbc/data_source.h"
#include "dm/odbc/marker_columns.h"

namespace kov::odbc {

enum OwnOption { completion_option, conn_string_option, source_option, disconnect_option, timeout_option };

enum DisconnectBehavior { always_commit = SQL_COMMIT, always_rollback = SQL_ROLLBACK, do_nothing = 999 };

// What it takes to connect another handle to the same source.
struct Login {
    std::string source, user, password;
    std::string connection_string;
    std::optional<int> timeout;
    bool is_secure = false;
};

// The connection of a cursor closed while what it changed waited for the commit.
struct ClosedCursorConnection {
    ConnectionHandle handle;
    // Whose changes it holds: the names of the cursors that had it, in turn, empty for a default cursor.
    std::vector<std::string> cursors;
};

// A connection's driver data.
struct odbc_conn_rec {
    // Then other programs' changes to the tables may come between any two statements. A source whose autocommit
    // cannot be switched off commits each statement as it runs.
    bool commits_each_statement() const { return !source.has_autocommit || (wants_autocommit && !in_transaction); }

    ConnectionHandle handle;
    DataSource source;
    Login login;
    DisconnectBehavior disconnect_behavior = always_commit;
    bool wants_autocommit = false;
    bool in_transaction = false;
    // The last end of the transaction was a commit that the source refused, and what the transaction holds still
    // waits for the next commit or rollback.
    bool refused_commit_stands = false;
    // Where the last end of the transaction was a commit that failed after some of its connections had committed: the
    // cursors whose changes those held, named as ClosedCursorConnection names them.
    std::vector<std::string> committed_before_refusal;

    // Kept until the transaction ends or a statement may change the tables: meanwhile the tables that the
    // connection has written are its own.
    ColumnCatalog columns;

    // The connections of cursors closed while what they changed waited for the commit: they are the transaction's
    // as long as it lasts, and end with it.
    std::vector<ClosedCursorConnection> closed_cursor_connections;

    StatementHandle immediate;
    // The statement that just ran on `immediate` has rows, which the default cursor is about to take over.
    bool immediate_has_rows = false;
};

// Whether two names that ClosedCursorConnection or a statement gives name the same cursor: "default_cursor" and the
// default cursor's own name (empty, or "default_cursor" and its number) name the connection's default cursor.
bool same_cursor(std::string_view one, std::string_view other);

// Null unless it is connected.
inline odbc_conn_rec* data_of(const connection_rec* connection) {
    return connection ? static_cast<odbc_conn_rec*>(connection->driver_data) : nullptr;
}

// The engine that the driver was started for.
inline DriverEngine odbc_engine;

// Outside the driver's operations any engine may be current: there a connection's data is read through these, which
// answer null for another engine's connection.
inline odbc_conn_rec* own_data_of(const connection_rec* connection) {
    return odbc_engine.holds(connection) ? data_of(connection) : nullptr;
}
// The current engine's current connection's.
inline odbc_conn_rec* current_own_data() {
    return odbc_engine.is_current() ? data_of(dm_current_engine->current_connection) : nullptr;
}

// All of these answer 0, DM_DRIVER_FAILED or a message number.

int connect(connection_rec& connection);

// How a close or a pooling went: how it ended the transaction, and its result, which may be a failure that came after
// a commit that succeeded.
struct Closing {
    bool commits = false;    // its disconnect behavior commits
    bool committed = false;  // and the commit succeeded
    int result = 0;
    // Where the commit failed after some of the connections had committed, the cursors whose changes those held.
    std::vector<std::string> committed_before_refusal;
};
// Whatever fails, the connection is gone afterwards.
Closing disconnect(connection_rec& connection);
Closing prepare_for_pool(odbc_conn_rec& data);

// For a cursor, where the source allows one active statement on each connection.
int connect_another(const odbc_conn_rec& data, ConnectionHandle& handle);
// A cursor's connection whose changes wait for the commit stays open until the transaction ends, with the names of the
// cursors that had it (empty for a default cursor); another ends at once.
int close_cursor_connection(odbc_conn_rec& data, ClosedCursorConnection closed, bool holds_changes);

// Whether the driver knows that the connection has ended. Its server then rolled back whatever the connection held.
bool has_ended(const ConnectionHandle& handle);

// DM_NOTSUPPORTED where the source commits each statement as it runs.
int begin_transaction(connection_rec& connection);
// `how` is SQL_COMMIT or SQL_ROLLBACK. Cursors with connections of their own end the transactions of those too, also
// cursors closed since it began. Once a commit fails on one of them, what the later ones changed is not committed:
// it waits for the next commit or rollback where the refused work does too, and is rolled back where the refusal undid
// that work or autocommit is wished. A failure that comes after some of them committed says which. A rollback fails
// where the source commits each statement as it runs.
int end_transaction(connection_rec& connection, SQLSMALLINT how);
// Switching autocommit off is DM_NOTSUPPORTED where the source commits each statement as it runs.
int set_autocommit(connection_rec& connection, bool on);
// Whether switching autocommit on would commit work that waits for the next commit.
bool autocommit_on_commits(const connection_rec& connection);

}  // namespace kov::odbc
