#include "dm/odbc/connection.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "dm/driver_calls.h"
#include "dm/odbc/bounded_wait.h"
#include "dm/odbc/connection_string.h"
#include "dm/odbc/environment.h"
#include "dm/odbc/statement.h"
#include "dm/tokens.h"
#include "runtime/run_mode.h"
#include "runtime/text.h"

namespace kov::odbc {
namespace {

constexpr dm_keyword completions[] = {
    {"COMPLETE", SQL_DRIVER_COMPLETE},
    {"SQL_DRIVER_COMPLETE", SQL_DRIVER_COMPLETE},
    {"COMPLETE_REQUIRED", SQL_DRIVER_COMPLETE_REQUIRED},
    {"SQL_DRIVER_COMPLETE_REQUIRED", SQL_DRIVER_COMPLETE_REQUIRED},
    {"NOPROMPT", SQL_DRIVER_NOPROMPT},
    {"SQL_DRIVER_NOPROMPT", SQL_DRIVER_NOPROMPT},
    {"PROMPT", SQL_DRIVER_PROMPT},
    {"SQL_DRIVER_PROMPT", SQL_DRIVER_PROMPT},
};

constexpr dm_keyword disconnect_behaviors[] = {
    {"ALWAYS_COMMIT", always_commit}, {"ALWAYS_ROLLBACK", always_rollback}, {"DO_NOTHING", do_nothing}};

// The driver manager's: no such function, no source named, no dialog possible.
constexpr std::string_view unsupported_states[] = {"IM001", "IM007", "IM008"};

constexpr size_t room_for_completion = 4096;

std::string_view option(const connection_rec& connection, OwnOption which) {
    return text_view(connection.engine_options[which]);
}

std::optional<int> keyword_or(int unless_given, std::string_view text, std::span<const dm_keyword> table) {
    return text.empty() ? unless_given : dm_token_keyword(text, table);
}

Login login_of(const connection_rec& connection) {
    const engine_rec& engine = *connection.engine;
    Login login;
    login.source = option(connection, source_option);
    if (engine.argument_count > 0) login.user = text_view(engine.arguments[0]);
    if (engine.argument_count > 1) login.password = text_view(engine.arguments[1]);
    login.connection_string = connection_pair("DSN", login.source) + connection_pair("UID", login.user) +
                              connection_pair("PWD", login.password) +
                              connection_pair("DB", text_view(connection.database));
    login.connection_string += option(connection, conn_string_option);
    if (const std::string_view seconds = option(connection, timeout_option); !seconds.empty())
        login.timeout = leading_integer(seconds);
    login.is_secure = connection.flags & DM_CONNECTION_SECURE;
    return login;
}

int allocate(ConnectionHandle& handle, const Login& login) {
    if (const int error = make_environment()) return error;
    const odbc_env_rec& shared = environment();
    if (const int error = shared.handle.check(handle.allocate(shared.handle))) return error;
    if (login.timeout) {
        const auto seconds = static_cast<unsigned>(*login.timeout);
        SQLSetConnectAttr(handle, SQL_ATTR_LOGIN_TIMEOUT, sql_number(seconds), SQL_IS_INTEGER);
    }
    if (shared.multiple_active_results)
        SQLSetConnectAttr(handle, multiple_results_attribute, sql_number(1), SQL_IS_UINTEGER);
    if (login.is_secure) SQLSetConnectAttr(handle, integrated_security_option, sql_number(1), SQL_IS_UINTEGER);
    return 0;
}

SQLRETURN connect_by_name(const ConnectionHandle& handle, const Login& login) {
    return SQLConnect(handle, sql_text(login.source), SQL_NTS, sql_text(login.user), SQL_NTS, sql_text(login.password),
                      SQL_NTS);
}

// `completed` stays empty when the driver's answer does not fit.
SQLRETURN connect_by_string(const ConnectionHandle& handle, const Login& login, int completion,
                            std::string& completed) {
    std::string answer(std::min<size_t>(login.connection_string.size() + room_for_completion, INT16_MAX), '\0');
    const auto frame = static_cast<SQLHWND>(cfg_main_window_ref ? *cfg_main_window_ref : nullptr);
    SQLSMALLINT length = 0;
    const SQLRETURN code =
        SQLDriverConnect(handle, frame, sql_text(login.connection_string), SQL_NTS, sql_text(answer),
                         static_cast<SQLSMALLINT>(answer.size()), &length, static_cast<SQLUSMALLINT>(completion));
    if (succeeded(code) && length < std::ssize(answer)) completed = answer.c_str();
    return code;
}

// The connection's options come to show what the user chose in the driver's dialog, but for the password.
void take_completed_string(connection_rec& connection, Login& login, const std::string& completed) {
    std::string others;
    for (const ConnectionPair& pair : split_connection_string(completed)) {
        if (equals_caseless(pair.key, "UID")) {
            dm_replace_text(connection.options[DM_OPTION_USER], login.user = pair.value);
        } else if (equals_caseless(pair.key, "PWD") || equals_caseless(pair.key, "PASSWORD")) {
            login.password = pair.value;
        } else if (equals_caseless(pair.key, "DB")) {
            dm_replace_text(connection.database, pair.value);
        } else if (equals_caseless(pair.key, "DSN")) {
            dm_replace_text(connection.engine_options[source_option], login.source = pair.value);
        } else {
            others.append(others.empty() ? "" : ";").append(pair.written);
        }
    }
    dm_replace_text(connection.engine_options[conn_string_option], others);
    login.connection_string = completed;
}

int log_in(connection_rec& connection, odbc_conn_rec& data) {
    const ConnectionHandle& handle = data.handle;
    const std::string_view prompting = option(connection, completion_option);
    if (text_view(connection.database).empty() && option(connection, conn_string_option).empty() && prompting.empty())
        return handle.check(connect_by_name(handle, data.login));

    const std::optional<int> completion = keyword_or(SQL_DRIVER_NOPROMPT, prompting, completions);
    if (!completion) return DM_BAD_ARGS;
    std::string completed;
    const SQLRETURN code = connect_by_string(handle, data.login, *completion, completed);
    if (code == SQL_NO_DATA) return DM_NATIVE_CANCEL;
    if (const int error = handle.check(code)) {
        const auto reported = [&](std::string_view state) { return handle.reported(state); };
        return std::ranges::any_of(unsupported_states, reported) ? DM_NATIVE_NO_SUPPORT : error;
    }
    if (!completed.empty()) take_completed_string(connection, data.login, completed);
    return 0;
}

int switch_autocommit(const odbc_conn_rec& data, const ConnectionHandle& handle, bool on) {
    if (!data.source.has_autocommit) return 0;
    const SQLPOINTER mode = sql_number(on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF);
    return handle.check(SQLSetConnectAttr(handle, SQL_ATTR_AUTOCOMMIT, mode, SQL_IS_UINTEGER));
}

bool names_default_cursor(std::string_view name) { return name.empty() || name.starts_with("default_cursor"); }

// The cursors, each named once: "the default cursor", "cursor k".
std::vector<std::string> labels_of(const std::vector<std::string>& cursors) {
    std::vector<std::string> labels;
    for (const std::string& name : cursors) {
        std::string label = names_default_cursor(name) ? "the default cursor" : "cursor " + name;
        if (std::ranges::find(labels, label) == labels.end()) labels.push_back(std::move(label));
    }
    return labels;
}

// The cursors, each named once: "the default cursor", "cursor k", or "cursor k, cursor m and the default cursor".
std::string listed(const std::vector<std::string>& cursors) {
    const std::vector<std::string> labels = labels_of(cursors);
    std::string text;
    for (size_t at = 0; at < labels.size(); ++at)
        text.append(at == 0 ? "" : at + 1 == labels.size() ? " and " : ", ").append(labels[at]);
    return text;
}

// ODBC's: the transaction's state is not what the statement needs.
constexpr std::string_view transaction_state = "25000";

// Tells, after the driver's errors, of the connections that a refused switch left with autocommit `on` (or off) where
// the connection's state says otherwise: the cursors whose work they hold, and what becomes of it.
void tell_left_switched(const std::vector<std::string>& cursors, bool on) {
    const bool several = labels_of(cursors).size() > 1;
    std::string text = std::string("Autocommit could not be switched back ") + (on ? "off" : "on") + " for " +
                       listed(cursors) + ": what " + (several ? "they change " : "it changes ");
    text += on ? "is committed as it runs." : "waits for a commit or a rollback.";
    record_error_after_others(text, transaction_state);
}

// One of the connections that a transaction spans.
struct Part {
    const ConnectionHandle* handle;
    bool holds_changes;
    std::vector<std::string> cursors;    // whose changes it holds, as ClosedCursorConnection has them
    bool has_rows_to_come = false;       // its cursor's result is open and not read to its end
    const cursor_rec* cursor = nullptr;  // whose connection it is, while the cursor is open
};

bool has_rows_to_come(const cursor_rec& cursor) {
    return (cursor.state & DM_CURSOR_HAS_RESULT) && !(cursor.state & DM_CURSOR_NO_MORE_ROWS);
}

// The connection's own handle, then those of its cursors that have one, open or closed, in the order in which they end.
// Where each cursor has a connection of its own, the connection's own handle runs none of their statements. A source
// whose commit waits for the transactions of the connections that read (SQLite's) ends those that hold no changes
// first. Elsewhere one whose rows are still to come ends last: a source that keeps them for later fetches may read
// them as it commits (PostgreSQL through declared cursors), and a query that locks what it reads would wait there for
// rows that another connection of the transaction holds until its own end.
std::vector<Part> parts_of(const connection_rec& connection) {
    const odbc_conn_rec& data = *data_of(&connection);
    std::vector<Part> parts{{&data.handle, !data.source.has_one_active_statement, {}}};
    const auto add = [&](const cursor_rec* cursor) {
        const odbc_stmt_rec* const statement = data_of(cursor);
        if (!statement || !statement->own_connection) return;
        std::vector<std::string> cursors = statement->earlier_cursors;
        cursors.emplace_back(text_view(cursor->name));
        parts.push_back({&statement->own_connection, statement->own_connection_holds_changes, std::move(cursors),
                         has_rows_to_come(*cursor), cursor});
    };
    add(connection.default_cursor);
    for (const cursor_rec* cursor = connection.cursors; cursor; cursor = cursor->next) add(cursor);
    for (const ClosedCursorConnection& closed : data.closed_cursor_connections)
        parts.push_back({&closed.handle, true, closed.cursors});
    const bool readers_first = data.source.commit_waits_for_readers;
    std::ranges::stable_partition(
        parts, [&](const Part& part) { return readers_first ? !part.holds_changes : !part.has_rows_to_come; });
    return parts;
}

// Adds the cursors whose work the part's connection holds: the connection's own handle runs the default cursor's
// statements that need no cursor.
void add_cursors_of(const odbc_conn_rec& data, const Part& part, std::vector<std::string>& cursors) {
    if (part.handle == &data.handle) {
        cursors.emplace_back();
    } else {
        cursors.insert(cursors.end(), part.cursors.begin(), part.cursors.end());
    }
}

// A switch that one connection refuses leaves all as they were: the connection's state says none switched. Where one
// cannot be switched back, that is told.
int switch_autocommit_everywhere(connection_rec& connection, bool on) {
    const odbc_conn_rec& data = *data_of(&connection);
    const std::vector<Part> parts = parts_of(connection);
    for (auto part = parts.begin(); part != parts.end(); ++part) {
        const int error = switch_autocommit(data, *part->handle, on);
        if (error == 0) continue;
        std::vector<std::string> left_switched;
        for (auto switched = parts.begin(); switched != part; ++switched) {
            if (switch_autocommit(data, *switched->handle, !on) != 0) add_cursors_of(data, *switched, left_switched);
        }
        if (!left_switched.empty()) tell_left_switched(left_switched, on);
        return error;
    }
    return 0;
}

// Once a transaction is over the state says autocommit, so each connection that takes the switch keeps it though
// another refuses: switched back, what it ran next would wait for a transaction that is not there. Those that refuse
// are told.
int return_to_autocommit_everywhere(connection_rec& connection) {
    const odbc_conn_rec& data = *data_of(&connection);
    int result = 0;
    std::vector<std::string> left_off;
    for (const Part& part : parts_of(connection)) {
        const int error = switch_autocommit(data, *part.handle, true);
        if (error != 0) add_cursors_of(data, part, left_off);
        if (result == 0) result = error;
    }
    if (!left_off.empty()) tell_left_switched(left_off, false);
    return result;
}

// ODBC's: the transaction's connections did not all end alike.
constexpr std::string_view partial_commit_state = "25S01";

// Whose changes a commit that failed has committed all the same, and whose it has not.
struct CommitParts {
    void add(bool is_committed, const std::vector<std::string>& cursors) {
        std::vector<std::string>& to = is_committed ? committed : uncommitted;
        to.insert(to.end(), cursors.begin(), cursors.end());
    }
    // Says so after the driver's errors, where some are committed.
    void tell() const {
        if (committed.empty()) return;
        std::string text =
            "The commit failed after part of the transaction was committed: what " + listed(committed) + " changed";
        text += uncommitted.empty() ? " is committed."
                                    : " is committed, and what " + listed(uncommitted) + " changed is not.";
        record_error_after_others(text, partial_commit_state);
    }

    std::vector<std::string> committed, uncommitted;
};

// Once the transaction has ended, nothing waits on the cursors' connections, and those of closed cursors go. Those in
// `kept` may still hold it: they stay for the next commit or rollback, which must reach what they hold.
void transaction_over(connection_rec& connection, std::span<const SQLHANDLE> kept = {}) {
    odbc_conn_rec& data = *data_of(&connection);
    const auto is_kept = [&](const ConnectionHandle& handle) {
        return std::ranges::count(kept, static_cast<SQLHANDLE>(handle)) > 0;
    };
    for (odbc_stmt_rec* const statement : statements_of(connection)) {
        if (is_kept(statement->own_connection)) continue;
        statement->own_connection_holds_changes = false;
        statement->earlier_cursors.clear();
    }
    std::erase_if(data.closed_cursor_connections, [&](const ClosedCursorConnection& closed) {
        if (is_kept(closed.handle)) return false;
        SQLDisconnect(closed.handle);
        return true;
    });
}

int transact(const ConnectionHandle& handle, int how) {
    if (how == SQL_COMMIT && has_ended(handle)) {
        return record_error(0, "The connection to the database has ended: nothing was committed.", lost_link_state);
    }
    return handle.check(SQLEndTran(SQL_HANDLE_DBC, handle, static_cast<SQLSMALLINT>(how)));
}

// How the end of the transaction left one handle.
enum class HandleEnd {
    ended,       // as asked
    undone,      // it was not committed, and holds nothing any more
    kept,        // it was not committed, and may still hold the transaction, for the next commit or rollback
    still_open,  // the transaction goes on
};

HandleEnd rolled_back(const ConnectionHandle& handle, int& result) {
    const int rolled_back = transact(handle, SQL_ROLLBACK);
    if (rolled_back == 0) return HandleEnd::undone;
    if (result == 0) result = rolled_back;
    return HandleEnd::still_open;
}

// `bound`, where the commit's wait was bounded, tells why it was stopped.
HandleEnd end_on(const odbc_conn_rec& data, const ConnectionHandle& handle, SQLSMALLINT how, int& result,
                 const BoundedCommit* bound = nullptr) {
    const int ended = transact(handle, how);
    if (ended == 0) return HandleEnd::ended;
    if (bound) bound->tell_if_stopped();
    if (result == 0) result = ended;
    if (how == SQL_ROLLBACK) return HandleEnd::still_open;
    // A data source may keep a transaction whose commit failed (SQLite does while another connection reads), and
    // switching autocommit on would commit it after all, or leave it open and holding its locks, where the rollback
    // that follows could no longer reach it. Such a commit keeps nothing.
    if (data.wants_autocommit) return rolled_back(handle, result);
    // The server of a connection that has ended has rolled back what it held.
    return has_ended(handle) ? HandleEnd::undone : HandleEnd::kept;
}

// After a commit failed on another of the transaction's connections, what this one changed is not committed. It waits
// for the next commit or rollback where the refused work does too (`refused_work_stands`). Where the refusal undid that
// work, a later commit would keep this part of a transaction whose other part is lost, so it is rolled back now; also
// where autocommit is wished, which would commit it.
HandleEnd held_back(const odbc_conn_rec& data, const ConnectionHandle& handle, bool refused_work_stands, int& result) {
    return refused_work_stands && !data.wants_autocommit ? HandleEnd::kept : rolled_back(handle, result);
}

}  // namespace

bool same_cursor(std::string_view one, std::string_view other) {
    return names_default_cursor(one) ? names_default_cursor(other) : one == other;
}

// Some drivers answer a commit on a connection that has ended as done, having nothing left to send it to.
bool has_ended(const ConnectionHandle& handle) {
    SQLUINTEGER dead = SQL_CD_FALSE;
    return SQLGetConnectAttr(handle, SQL_ATTR_CONNECTION_DEAD, &dead, 0, nullptr) == SQL_SUCCESS && dead == SQL_CD_TRUE;
}

int connect(connection_rec& connection) {
    const std::optional<int> behavior =
        keyword_or(always_commit, option(connection, disconnect_option), disconnect_behaviors);
    if (!behavior) return DM_BAD_ARGS;

    auto data = std::make_unique<odbc_conn_rec>();
    data->disconnect_behavior = static_cast<DisconnectBehavior>(*behavior);
    data->login = login_of(connection);
    if (const int error = allocate(data->handle, data->login)) return error;
    if (const int error = log_in(connection, *data)) return error;
    if (const int error = read_data_source(data->handle, data->source, connection)) {
        SQLDisconnect(data->handle);
        return error;
    }
    if (switch_autocommit(*data, data->handle, false) != 0) data->source.has_autocommit = false;
    connection.driver_data = data.release();
    return 0;
}

int connect_another(const odbc_conn_rec& data, ConnectionHandle& handle) {
    if (const int error = allocate(handle, data.login)) return error;
    std::string completed;
    SQLRETURN code = connect_by_string(handle, data.login, SQL_DRIVER_COMPLETE, completed);
    if (!succeeded(code) && !data.login.source.empty()) code = connect_by_name(handle, data.login);
    if (const int error = code == SQL_NO_DATA ? DM_NATIVE_CANCEL : handle.check(code)) return error;

    const int result = switch_autocommit(data, handle, data.wants_autocommit && !data.in_transaction);
    if (result != 0) SQLDisconnect(handle);
    return result;
}

namespace {

// `may_commit` is false once a commit of the same transaction has failed on another handle: what this one changed is
// rolled back instead, as the refused work was.
Closing close_handle(const odbc_conn_rec& data, const ConnectionHandle& handle, bool may_commit = true) {
    const DisconnectBehavior behavior =
        !may_commit && data.disconnect_behavior == always_commit ? always_rollback : data.disconnect_behavior;
    const int ended = behavior == do_nothing ? 0 : transact(handle, behavior);
    SQLRETURN code = SQLDisconnect(handle);
    // A transaction that is still open would keep the connection, and its locks, for ever.
    if (!succeeded(code)) {
        SQLEndTran(SQL_HANDLE_DBC, handle, SQL_ROLLBACK);
        code = SQLDisconnect(handle);
    }
    const int disconnected = handle.check(code);
    const bool commits = behavior == always_commit;
    return {commits, commits && ended == 0, ended != 0 ? ended : disconnected};
}

// The transaction was committed only where each of its handles committed.
Closing closing_both(Closing first, Closing second) {
    return {first.commits, first.committed && second.committed, first.result != 0 ? first.result : second.result};
}

// The connections of closed cursors end as the connection does.
Closing close_cursor_connections(odbc_conn_rec& data, Closing closing) {
    CommitParts parts;
    for (const ClosedCursorConnection& closed : data.closed_cursor_connections) {
        const Closing one = close_handle(data, closed.handle, !closing.commits || closing.committed);
        if (closing.commits) parts.add(one.committed, closed.cursors);
        closing = closing_both(closing, one);
    }
    data.closed_cursor_connections.clear();
    if (closing.commits && !closing.committed) {
        parts.tell();
        closing.committed_before_refusal = std::move(parts.committed);
    }
    return closing;
}

}  // namespace

int close_cursor_connection(odbc_conn_rec& data, ClosedCursorConnection closed, bool holds_changes) {
    if (!holds_changes || data.commits_each_statement()) return close_handle(data, closed.handle).result;
    data.closed_cursor_connections.push_back(std::move(closed));
    return 0;
}

Closing disconnect(connection_rec& connection) {
    const std::unique_ptr<odbc_conn_rec> data(data_of(&connection));
    connection.driver_data = nullptr;
    data->immediate = {};
    return close_cursor_connections(*data, close_handle(*data, data->handle));
}

Closing prepare_for_pool(odbc_conn_rec& data) {
    data.immediate = {};
    data.columns.forget();
    data.wants_autocommit = data.in_transaction = data.refused_commit_stands = false;
    data.committed_before_refusal.clear();
    const bool commits = data.disconnect_behavior == always_commit;
    const int ended = transact(data.handle, commits ? SQL_COMMIT : SQL_ROLLBACK);
    const Closing closing = ended != 0 ? Closing{commits, false, ended}
                                       : Closing{commits, commits, switch_autocommit(data, data.handle, false)};
    return close_cursor_connections(data, closing);
}

int begin_transaction(connection_rec& connection) {
    odbc_conn_rec& data = *data_of(&connection);
    if (!data.source.has_autocommit) {
        record_error(0, "The data source commits each statement as it runs: it cannot hold a transaction.");
        return DM_NOTSUPPORTED;
    }
    const int result = data.wants_autocommit ? switch_autocommit_everywhere(connection, false) : 0;
    if (result == 0) data.in_transaction = true;
    return result;
}

int end_transaction(connection_rec& connection, SQLSMALLINT how) {
    odbc_conn_rec& data = *data_of(&connection);
    data.refused_commit_stands = false;
    data.committed_before_refusal.clear();
    // Other programs may change the tables once the transaction no longer holds them.
    data.columns.forget();
    if (!data.source.has_autocommit && how == SQL_ROLLBACK)
        return record_error(0, "The data source committed each statement as it ran: nothing was rolled back.");
    // Where each cursor has a connection of its own, the work of all of them is the transaction.
    int result = 0;
    bool is_over = true;
    std::vector<SQLHANDLE> kept;
    CommitParts parts;
    // Set at the first refusal: whether the refused work still waits for the next commit or rollback, as a source may
    // keep it (SQLite does), or none was refused.
    std::optional<bool> refused_work_stands;
    const std::vector<Part> ending = parts_of(connection);
    for (auto part_at = ending.begin(); part_at != ending.end(); ++part_at) {
        const Part& part = *part_at;
        const bool is_commit = how == SQL_COMMIT;
        const bool is_held_back = is_commit && result != 0 && part.holds_changes;
        // Those whose rows are still to come end last: the first of them may wait for what a later one locked.
        const bool may_wait_for_later = is_commit && !is_held_back && part.has_rows_to_come &&
                                        std::ranges::any_of(part_at + 1, ending.end(), &Part::has_rows_to_come);
        std::optional<BoundedCommit> bound;
        if (may_wait_for_later) bound.emplace(data, *part.handle, *part.cursor);
        const HandleEnd end = is_held_back ? held_back(data, *part.handle, refused_work_stands.value_or(true), result)
                                           : end_on(data, *part.handle, how, result, bound ? &*bound : nullptr);
        if (is_commit && result != 0 && !refused_work_stands) {
            refused_work_stands =
                !part.holds_changes || (end == HandleEnd::kept && data.source.keeps_refused_transactions);
        }
        switch (end) {
            case HandleEnd::ended:
            case HandleEnd::undone: break;
            case HandleEnd::kept: kept.push_back(*part.handle); break;
            case HandleEnd::still_open: is_over = false; break;
        }
        if (is_commit && part.holds_changes) parts.add(end == HandleEnd::ended, part.cursors);
    }
    if (result != 0) {
        parts.tell();
        data.committed_before_refusal = std::move(parts.committed);
    }
    if (!is_over) return result;
    data.refused_commit_stands = !kept.empty() && data.source.keeps_refused_transactions;
    transaction_over(connection, kept);
    data.in_transaction = false;
    const int switched = data.wants_autocommit ? return_to_autocommit_everywhere(connection) : 0;
    return result != 0 ? result : switched;
}

bool autocommit_on_commits(const connection_rec& connection) {
    const odbc_conn_rec& data = *data_of(&connection);
    return data.source.has_autocommit && !data.wants_autocommit && !data.in_transaction;
}

int set_autocommit(connection_rec& connection, bool on) {
    odbc_conn_rec& data = *data_of(&connection);
    // Such a source starts as autocommit on, whatever the wish says.
    if (!on && !data.source.has_autocommit) {
        record_error(0, "The data source commits each statement as it runs: autocommit cannot be switched off.");
        return DM_NOTSUPPORTED;
    }
    if (data.wants_autocommit == on) return 0;
    if (on) data.columns.forget();
    const int result = data.in_transaction ? 0 : switch_autocommit_everywhere(connection, on);
    if (result != 0) return result;
    data.wants_autocommit = on;
    // Switching autocommit on commits what waited.
    if (on && !data.in_transaction) {
        data.refused_commit_stands = false;
        data.committed_before_refusal.clear();
        transaction_over(connection);
    }
    return 0;
}

}  // namespace kov::odbc
