// What SQLite and PostgreSQL cannot show. SQLite answers, but some calls are watched or answered differently.
#include <malloc.h>

#include <cstring>
#include <functional>
#include <map>
#include <new>
#include <set>
#include <utility>

#include "dm/odbc/api.h"
#include "dm_drivers/driver_test.h"
#include "runtime/format.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/windows/extension_hooks.h"
#include "support/table_of_cases.h"

#ifdef __SANITIZE_ADDRESS__
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace kov::test {
namespace {

size_t allocated_bytes() {
#ifdef __SANITIZE_ADDRESS__
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

struct Disguise {
    std::map<int, std::string> texts;
    std::map<int, SQLUINTEGER> numbers;
    std::set<int> failing_info;
    std::optional<SQLSMALLINT> parameter_type;  // SQL_UNKNOWN_TYPE: it cannot be described
    bool user_cancels = false;
    bool next_result_fails = false;
    bool autocommit_fails = false;
    int autocommit_switches_left = -1;  // if not negative, how many switches of autocommit succeed before one fails
    int autocommit_refusals = 1;        // how many switches in a row are refused once those have run out
    bool connections_refused = false;
    bool disconnections_fail = false;  // each disconnects and answers an error
    bool memory_runs_out = false;      // the next end of a transaction throws as an allocation would
    bool general_errors = false;       // every diagnostic has the SQLSTATE HY000
    int diagnostics_given = 0;         // if not 0, each call has that many, all as its first
    std::string streamed_output;
    std::function<void()> before_execute;  // once
    std::vector<SQLULEN> query_timeouts;   // as asked; one that is not 0 is given as 1 second

    std::string binding;  // C type, SQL type, size, decimal digits and indicator
    std::string streamed_input;
    SQLPOINTER token = nullptr;
    std::vector<SQLRETURN> stream_requests;
    int connections = 0, disconnections = 0, preparations = 0;
    SQLHANDLE ended = nullptr;
    std::function<void(SQLHANDLE)> before_end;  // is told of each connection's end of its transaction, before it
    std::optional<std::string> foreign_keys;    // a query whose rows are the foreign keys that the source describes
} disguise;

}  // namespace

#define WRAP(name, ...)                              \
    extern "C" SQLRETURN __real_##name(__VA_ARGS__); \
    extern "C" SQLRETURN __wrap_##name(__VA_ARGS__)

WRAP(SQLGetInfo, SQLHDBC handle, SQLUSMALLINT what, SQLPOINTER value, SQLSMALLINT size, SQLSMALLINT* length) {
    if (disguise.failing_info.contains(what)) return SQL_ERROR;
    if (disguise.texts.contains(what))
        return copy_text({static_cast<char*>(value), size_t(size)}, disguise.texts[what]), 0;
    if (disguise.numbers.contains(what)) return std::memcpy(value, &disguise.numbers[what], size_t(size)), 0;
    return __real_SQLGetInfo(handle, what, value, size, length);
}

WRAP(SQLGetDiagRec, SQLSMALLINT kind, SQLHANDLE handle, SQLSMALLINT number, SQLCHAR* state, SQLINTEGER* code,
     SQLCHAR* text, SQLSMALLINT size, SQLSMALLINT* length) {
    if (disguise.diagnostics_given > 0) {
        if (number > disguise.diagnostics_given) return SQL_NO_DATA;
        number = 1;
    }
    const SQLRETURN result = __real_SQLGetDiagRec(kind, handle, number, state, code, text, size, length);
    if (disguise.general_errors && odbc::succeeded(result)) std::memcpy(state, "HY000", 6);
    return result;
}

WRAP(SQLDriverConnect, SQLHDBC handle, SQLHWND window, SQLCHAR* in, SQLSMALLINT in_size, SQLCHAR* out,
     SQLSMALLINT out_size, SQLSMALLINT* length, SQLUSMALLINT completion) {
    ++disguise.connections;
    if (disguise.connections_refused) return SQL_ERROR;
    if (disguise.user_cancels && completion == SQL_DRIVER_PROMPT) return SQL_NO_DATA;
    return __real_SQLDriverConnect(handle, window, in, in_size, out, out_size, length, SQL_DRIVER_NOPROMPT);
}

WRAP(SQLConnect, SQLHDBC handle, SQLCHAR* source, SQLSMALLINT source_size, SQLCHAR* user, SQLSMALLINT user_size,
     SQLCHAR* password, SQLSMALLINT password_size) {
    if (disguise.connections_refused) return SQL_ERROR;
    return __real_SQLConnect(handle, source, source_size, user, user_size, password, password_size);
}

WRAP(SQLDisconnect, SQLHDBC handle) {
    ++disguise.disconnections;
    const SQLRETURN code = __real_SQLDisconnect(handle);
    return disguise.disconnections_fail ? SQLRETURN{SQL_ERROR} : code;
}

WRAP(SQLSetConnectAttr, SQLHDBC handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length) {
    if (attribute == SQL_ATTR_AUTOCOMMIT && disguise.autocommit_switches_left >= 0 &&
        disguise.autocommit_switches_left-- == 0) {
        if (--disguise.autocommit_refusals > 0) disguise.autocommit_switches_left = 0;
        return SQL_ERROR;
    }
    if (disguise.autocommit_fails && attribute == SQL_ATTR_AUTOCOMMIT) return SQL_ERROR;
    return __real_SQLSetConnectAttr(handle, attribute, value, length);
}

WRAP(SQLEndTran, SQLSMALLINT kind, SQLHANDLE handle, SQLSMALLINT how) {
    if (std::exchange(disguise.memory_runs_out, false)) throw std::bad_alloc();
    if (disguise.before_end) disguise.before_end(handle);
    return __real_SQLEndTran(kind, disguise.ended = handle, how);
}

WRAP(SQLForeignKeys, SQLHSTMT handle, SQLCHAR* catalog, SQLSMALLINT catalog_size, SQLCHAR* schema,
     SQLSMALLINT schema_size, SQLCHAR* table, SQLSMALLINT table_size, SQLCHAR* key_catalog,
     SQLSMALLINT key_catalog_size, SQLCHAR* key_schema, SQLSMALLINT key_schema_size, SQLCHAR* key_table,
     SQLSMALLINT key_table_size) {
    if (disguise.foreign_keys) return SQLExecDirect(handle, odbc::sql_text(*disguise.foreign_keys), SQL_NTS);
    return __real_SQLForeignKeys(handle, catalog, catalog_size, schema, schema_size, table, table_size, key_catalog,
                                 key_catalog_size, key_schema, key_schema_size, key_table, key_table_size);
}

WRAP(SQLSetStmtAttr, SQLHSTMT handle, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER length) {
    if (attribute != SQL_ATTR_QUERY_TIMEOUT) return __real_SQLSetStmtAttr(handle, attribute, value, length);
    const auto seconds = reinterpret_cast<SQLULEN>(value);
    disguise.query_timeouts.push_back(seconds);
    return __real_SQLSetStmtAttr(handle, attribute, odbc::sql_number(std::min<SQLULEN>(seconds, 1)), length);
}

WRAP(SQLPrepare, SQLHSTMT handle, SQLCHAR* text, SQLINTEGER size) {
    ++disguise.preparations;
    return __real_SQLPrepare(handle, text, size);
}

WRAP(SQLDescribeParam, SQLHSTMT handle, SQLUSMALLINT number, SQLSMALLINT* type, SQLULEN* size, SQLSMALLINT* digits,
     SQLSMALLINT* nullable) {
    if (!disguise.parameter_type) return __real_SQLDescribeParam(handle, number, type, size, digits, nullable);
    *type = *disguise.parameter_type;
    *size = 9;
    *digits = 2;
    return *type == SQL_UNKNOWN_TYPE ? SQL_ERROR : SQL_SUCCESS;
}

WRAP(SQLBindParameter, SQLHSTMT handle, SQLUSMALLINT number, SQLSMALLINT direction, SQLSMALLINT c_type,
     SQLSMALLINT type, SQLULEN size, SQLSMALLINT digits, SQLPOINTER value, SQLLEN room, SQLLEN* indicator) {
    disguise.binding = format_text("%d %d %d %d %d", c_type, type, size, digits, *indicator);
    if (direction != odbc::input_output_stream)
        return __real_SQLBindParameter(handle, number, direction, c_type, type, size, digits, value, room, indicator);
    disguise.token = value;
    disguise.stream_requests = {odbc::parameter_data_available, SQL_NEED_DATA};
    static SQLLEN null = SQL_NULL_DATA;
    return __real_SQLBindParameter(handle, number, SQL_PARAM_INPUT, c_type, type, size, 0, nullptr, 0, &null);
}

WRAP(SQLMoreResults, SQLHSTMT handle) {
    return disguise.next_result_fails ? SQLRETURN{SQL_ERROR} : __real_SQLMoreResults(handle);
}

WRAP(SQLExecute, SQLHSTMT handle) {
    if (const auto before = std::exchange(disguise.before_execute, {})) before();
    const SQLRETURN code = __real_SQLExecute(handle);
    return disguise.stream_requests.empty() ? code : SQLRETURN{SQL_NEED_DATA};
}

WRAP(SQLParamData, SQLHSTMT, SQLPOINTER* token) {
    if (disguise.stream_requests.empty()) return SQL_SUCCESS;
    *token = disguise.token;
    const SQLRETURN request = disguise.stream_requests.back();
    disguise.stream_requests.pop_back();
    return request;
}

WRAP(SQLPutData, SQLHSTMT, SQLPOINTER data, SQLLEN length) {
    disguise.streamed_input.append(static_cast<char*>(data), size_t(length));
    return SQL_SUCCESS;
}

WRAP(SQLGetData, SQLHSTMT handle, SQLUSMALLINT number, SQLSMALLINT c_type, SQLPOINTER data, SQLLEN room,
     SQLLEN* length) {
    std::string& rest = disguise.streamed_output;
    if (!disguise.token) return __real_SQLGetData(handle, number, c_type, data, room, length);
    *length = std::ssize(rest);
    rest.erase(0, copy_text({static_cast<char*>(data), size_t(room)}, rest));
    return rest.empty() ? SQL_SUCCESS : SQL_SUCCESS_WITH_INFO;
}

namespace {

class OtherDbms : public DriverTest {
protected:
    OtherDbms() { disguise = {}; }

    void connect() { dbms({"declare c connection " + sqlite_login, "sql create table if not exists t (v)", "commit"}); }
};

TEST_F(OtherDbms, ParametersAreBoundAsEachWantsThem) {
    struct Case {
        const char* dbms;
        SQLUINTEGER conversions;
        SQLSMALLINT described;
        const char* value;
        std::array<int, 5> binding;
    };
    const Case cases[] = {
        {"Any", 0, SQL_VARCHAR, "''", {SQL_C_CHAR, SQL_VARCHAR, 1, 0, 0}},
        {"Oracle 19", 0, SQL_VARCHAR, "''", {SQL_C_CHAR, SQL_CHAR, 1, 0, 1}},
        {"Any", 0, SQL_UNKNOWN_TYPE, "'abc'", {SQL_C_CHAR, SQL_CHAR, 3, 0, 3}},
        {"Any", 0, SQL_UNKNOWN_TYPE, "12", {SQL_C_SLONG, SQL_INTEGER, 15, 0, 4}},
        {"Any", 0, SQL_BIGINT, "12", {SQL_C_SBIGINT, SQL_BIGINT, 9, 0, 8}},
        {"Any", 0, SQL_INTEGER, "' 12.00 '", {SQL_C_SLONG, SQL_INTEGER, 9, 0, 4}},
        // What is no number of the kind goes as it is, for the source to refuse, never as another number.
        {"Any", 0, SQL_INTEGER, "'abc'", {SQL_C_CHAR, SQL_INTEGER, 3, 0, 3}},
        {"Any", 0, SQL_INTEGER, "'12.5'", {SQL_C_CHAR, SQL_INTEGER, 4, 0, 4}},
        {"Any", 0, SQL_DOUBLE, "'1.5x'", {SQL_C_CHAR, SQL_DOUBLE, 4, 0, 4}},
        // Nor as the largest number of the kind, or an infinity, when it lies beyond them.
        {"Any", 0, SQL_DOUBLE, "'1e309'", {SQL_C_CHAR, SQL_DOUBLE, 5, 0, 5}},
        {"Any", 0, SQL_REAL, "'-1e39'", {SQL_C_CHAR, SQL_REAL, 5, 0, 5}},
        {"Any", 0, SQL_REAL, "'-1e38'", {SQL_C_FLOAT, SQL_REAL, 9, 0, 4}},
        {"Any", 0, SQL_DECIMAL, "1.5", {SQL_C_DOUBLE, SQL_DECIMAL, 9, 0, 8}},
        // A decimal that a double would change goes as its text, with its scale, to any source.
        {"Any", 0, SQL_DECIMAL, "'1234567890123456.78'", {SQL_C_CHAR, SQL_DECIMAL, 19, 2, 19}},
        {"Any", 0, SQL_NUMERIC, "'-0.00001234567890123456'", {SQL_C_CHAR, SQL_NUMERIC, 23, 20, 23}},
        {"Any", SQL_CVT_DECIMAL, SQL_DECIMAL, "'1234567890123456.78'", {SQL_C_CHAR, SQL_DECIMAL, 19, 0, 19}},
        {"Any", 0, SQL_DECIMAL, "'123456789012345.00'", {SQL_C_DOUBLE, SQL_DECIMAL, 9, 0, 8}},
        {"Any", SQL_CVT_DECIMAL, SQL_DECIMAL, "1.5", {SQL_C_CHAR, SQL_DECIMAL, 3, 0, 3}},
        {"Microsoft SQL Server", SQL_CVT_DECIMAL, SQL_DECIMAL, "-1.125", {SQL_C_CHAR, SQL_DECIMAL, 6, 3, 6}},
        {"Microsoft SQL Server",
         SQL_CVT_TIMESTAMP,
         SQL_TIMESTAMP,
         "'2004-01-05'",
         {SQL_C_CHAR, SQL_TYPE_TIMESTAMP, 19, 0, 10}},
        {"DB2/NT", SQL_CVT_DOUBLE, SQL_DOUBLE, "1.5", {SQL_C_DOUBLE, SQL_DOUBLE, 9, 2, 8}},
        {"Any", 0, SQL_TYPE_DATE, "'2004-01-05'", {SQL_C_TYPE_DATE, SQL_TYPE_DATE, 9, 0, 6}},
    };
    for_each_case(
        cases, [](const Case& row) { return std::string(row.dbms) + ", " + row.value; },
        [this](const Case& row) {
            const auto& [name, conversions, described, value, binding] = row;
            disguise.texts[SQL_DBMS_NAME] = name;
            disguise.numbers[SQL_CONVERT_CHAR] = conversions;
            disguise.parameter_type = described;
            connect();
            dbms({"declare k cursor for insert into t values (::v)", std::string("execute k using ") + value,
                  "close connection c"});
            EXPECT_EQ(disguise.binding,
                      format_text("%d %d %d %d %d", binding[0], binding[1], binding[2], binding[3], binding[4]));
        });
}

// Memory that runs out inside the driver is its answer, which the statement's report shows once; the connection goes
// on.
TEST_F(OtherDbms, RunningOutOfMemoryInsideTheDriverIsItsAnswer) {
    connect();
    disguise.memory_runs_out = true;
    EXPECT_EQ(odb_support(DM_OP_COMMIT), SM_MALLOC);

    disguise.memory_runs_out = true;
    messages.clear();
    EXPECT_EQ(dm_dbms("commit"), -1);
    EXPECT_THAT(messages, testing::ElementsAre(
                              testing::AllOf(testing::HasSubstr("commit"), testing::HasSubstr(sm_msg_get(SM_MALLOC)))));
    EXPECT_EQ(dm_var_get_int(DmVariable::return_code), SM_MALLOC);
    EXPECT_EQ(dm_dbms("commit"), 0);
}

TEST_F(OtherDbms, AFailureToReachTheNextResultIsAnError) {
    connect();
    dbms({"declare k cursor for select 1 as id", "with cursor k set single_step", "execute k"});
    EXPECT_EQ(code_of("next k"), DM_END_OF_PROC);
    disguise.next_result_fails = true;
    dbms({"execute k"});
    EXPECT_EQ(dm_dbms("next k"), -1);
    EXPECT_NE(dm_var_get_int(DmVariable::return_code), DM_END_OF_PROC);
}

TEST_F(OtherDbms, TheDbmsDecidesConcurrencyAndOuterJoins) {
    constexpr int joins = DM_CONNECTION_LEFT_JOINS | DM_CONNECTION_RIGHT_JOINS | DM_CONNECTION_FULL_JOINS;
    disguise.texts[SQL_DBMS_NAME] = "Microsoft SQL Server";
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    disguise.failing_info = {SQL_OJ_CAPABILITIES};
    disguise.texts[SQL_OUTER_JOINS] = "N";
    connect();
    EXPECT_EQ(dm_get_connection_option("c", "set_concurrency"), SQL_CONCUR_VALUES);
    EXPECT_EQ(dm_connection_find("c")->flags & joins, 0);
    dbms({"declare k cursor for select 1 as v", "execute k", "close connection c"});
    EXPECT_EQ(disguise.connections, 0);

    disguise.texts[SQL_DBMS_NAME] = "Any";
    disguise.texts[SQL_OUTER_JOINS] = "partial";
    connect();
    EXPECT_EQ(dm_get_connection_option("c", "set_concurrency"), 0);
    EXPECT_EQ(dm_connection_find("c")->flags & joins, DM_CONNECTION_LEFT_JOINS);
}

std::vector<TransactionEnd> ends_heard;

int hear_ends(DatabaseEvent event, int value, int, int, const void*) {
    if (event == DatabaseEvent::transaction_ended) ends_heard.push_back(static_cast<TransactionEnd>(value));
    return 0;
}

// A close, or a pooling, whose commit succeeded counts as a commit for whoever keeps what the transaction wrote, also
// where what comes after the commit fails: the disconnection, or switching autocommit off for the next user.
TEST_F(OtherDbms, ACloseWhoseCommitSucceededCountsAsOneWhateverFailsAfterIt) {
    const ScopedValue hook(database_hook, &hear_ends);
    for (const bool pooled : {false, true}) {
        SCOPED_TRACE(pooled ? "pooled" : "closed");
        connect();
        dbms({"sql delete from t", "commit", "sql insert into t values (1)"});
        disguise.autocommit_fails = pooled;
        disguise.disconnections_fail = !pooled;
        dm_set_conn_pool_size(pooled ? 1 : 0);
        ends_heard.clear();
        EXPECT_NE(code_of("close connection c"), 0);
        EXPECT_THAT(ends_heard, testing::Not(testing::IsEmpty()));
        EXPECT_THAT(ends_heard, testing::Each(TransactionEnd::committed));
        disguise = {};
        dm_set_conn_pool_size(0);
        connect();
        EXPECT_EQ(ask("select count(*) from t"), "1");
        dbms({"close connection c"});
    }
}

std::string repeated(std::string_view text, int times) {
    std::string all;
    for (int i = 0; i < times; ++i) all += text;
    return all;
}

// Every SQLSTATE that the last statement's errors gave.
std::string error_states() {
    std::string states;
    for (int n = 1; n <= dm_var_occurrences && !dm_var_get_str(DmVariable::error_sqlstate, n).empty(); ++n)
        states += (n > 1 ? " " : "") + dm_var_get_str(DmVariable::error_sqlstate, n);
    return states;
}

// The text of the last error that the last statement gave.
std::string last_error_text() {
    int last = 1;
    while (last < dm_var_occurrences && !dm_var_get_str(DmVariable::error_sqlstate, last + 1).empty()) ++last;
    return dm_var_get_str(DmVariable::engine_error_text, last);
}

// Whether the last statement's errors end with `states_end`, the last of them ours, saying why the wait for a lock
// that another cursor of the transaction holds was stopped.
::testing::AssertionResult says_why_the_wait_stopped(std::string_view states_end) {
    const std::string states = error_states();
    if (!states.ends_with(states_end)) return ::testing::AssertionFailure() << "the errors are " << states;
    const std::string reason = dm_var_get_str(DmVariable::engine_error_text, 2);
    if (reason.find("stopped the statement's wait for a lock: it may need rows that another cursor") ==
        std::string::npos)
        return ::testing::AssertionFailure() << "the second error says " << reason;
    return ::testing::AssertionSuccess();
}

// A driver that tells a failure on a connection that has ended by a general SQLSTATE: the failure is also told as a
// lost connection, after the driver's own words, once the driver knows that the connection has ended.
TEST_F(OtherDbms, OnPostgresAFailureOnAConnectionThatHasEndedIsToldAsALostConnection) {
    dbms({"declare c connection " + postgres_login, "declare d connection " + postgres_login, "connection c"});
    disguise.general_errors = true;
    EXPECT_NE(dm_dbms("sql select * from no_such_table"), 0);
    EXPECT_EQ(error_states(), "HY000");
    dbms({"rollback"});

    const std::string process = ask("select pg_backend_pid()");
    ask("select pg_terminate_backend(" + process + ", 5000)", "with connection d");
    for (const char* statement : {"sql select 1", "sql select 2"}) {
        SCOPED_TRACE(statement);
        messages.clear();
        EXPECT_NE(dm_dbms(statement), 0);
        EXPECT_THAT(error_states(), testing::StartsWith("HY000 "));
        EXPECT_THAT(error_states(), testing::EndsWith(" 08S01"));
        EXPECT_THAT(messages, testing::Contains(testing::HasSubstr("The connection to the database has ended.")));
    }
    // Where the driver's errors fill the list, the lost connection takes the last one's place, not the first's.
    disguise.diagnostics_given = dm_var_occurrences;
    EXPECT_NE(dm_dbms("sql select 3"), 0);
    EXPECT_EQ(error_states(), "HY000" + repeated(" HY000", dm_var_occurrences - 2) + " 08S01");
    EXPECT_THAT(dm_var_get_str(DmVariable::engine_error_text, 1), testing::Not(testing::HasSubstr("has ended.")));
    disguise.diagnostics_given = 0;
    disguise.general_errors = false;
    dm_dbms("close connection c");
}

// A source may list a table's foreign keys as the standard orders them, by the table they refer to and the place in
// the key, so that the columns of two keys to one table come mixed: each key is told apart by its name, and its own
// rule holds for exactly its columns.
TEST_F(OtherDbms, ForeignKeysWhoseColumnsComeMixedAreToldApartByName) {
    connect();
    using Change = ReferredRowChange;
    // Rows of the parent (a, b) named by the child's (x, y) are deleted with it; those named by (z, w) are made to name
    // none when its key changes.
    const auto column = [&](const char* key, const char* column, const char* referred, int place) {
        const bool by_ab = key == std::string_view("by_ab");
        return format_text("select null, null, 'parent', '%s', null, null, 'child', '%s', %d, %d, %d, '%s', null, 7",
                           referred, column, place, by_ab ? SQL_NO_ACTION : SQL_SET_NULL,
                           by_ab ? SQL_CASCADE : SQL_NO_ACTION, key);
    };
    disguise.foreign_keys = column("by_ab", "x", "a", 1) + " union all " + column("by_zw", "z", "c", 1) +
                            " union all " + column("by_ab", "y", "b", 2) + " union all " + column("by_zw", "w", "d", 2);
    const std::vector<ForeignKeyColumn> by_ab{{"x", "a"}, {"y", "b"}}, by_zw{{"z", "c"}, {"w", "d"}},
        mixed{{"x", "a"}, {"w", "d"}};
    const auto rule = [](Change change, std::span<const ForeignKeyColumn> columns) {
        return dm_odb_key_rule(change, "child", "parent", columns);
    };
    EXPECT_EQ(rule(Change::deleted, by_ab), KeyRule::cascade);
    EXPECT_EQ(rule(Change::key_changed, by_ab), KeyRule::none);
    EXPECT_EQ(rule(Change::deleted, by_zw), KeyRule::none);
    EXPECT_EQ(rule(Change::key_changed, by_zw), KeyRule::set_null);
    for (const Change change : {Change::deleted, Change::key_changed}) EXPECT_EQ(rule(change, mixed), KeyRule::none);
}

TEST_F(OtherDbms, TheUserCancelsThePrompt) {
    disguise.user_cancels = true;
    expect_codes({{"declare c connection " + sqlite_login + ", completion='prompt'", DM_NATIVE_CANCEL},
                  {"declare c connection " + sqlite_login + ", completion='complete'", 0}});
}

TEST_F(OtherDbms, WithOneActiveStatementEachCursorHasAConnection) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    connect();
    const SQLHANDLE of_default_cursor = disguise.ended;
    dbms({"declare k cursor for insert into t values (1)", "execute k", "with cursor k commit"});
    EXPECT_NE(disguise.ended, of_default_cursor);
    EXPECT_EQ(disguise.connections, 2);

    // Its transaction survives a statement that cannot be prepared.
    dbms({"sql insert into t values (2)"});
    expect_codes({{"sql catalog_function nonsense", DM_NOTSUPPORTED}});
    dbms({"close connection c"});
    connect();
    EXPECT_EQ(ask("select sum(v) from t"), "3");
}

TEST_F(OtherDbms, ACursorWhoseConnectionFailsIsNotPrepared) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    connect();
    disguise.connections_refused = true;
    EXPECT_NE(code_of("declare k cursor for select 1 as v"), 0);
    EXPECT_NE(code_of("execute k"), 0);
    disguise.connections_refused = false;
    EXPECT_EQ(ask("select 2"), "2");
}

TEST_F(OtherDbms, AFailedAutocommitSwitchIsReportedAndNotKept) {
    connect();
    disguise.autocommit_fails = true;
    EXPECT_NE(code_of("autocommit on"), 0);
    disguise.autocommit_fails = false;
    dbms({"sql insert into t values (1)", "rollback"});
    EXPECT_EQ(ask("select count(*) from t"), "0");
    // A begin whose switch is refused begins nothing, and says so: what follows is committed as it runs, and a
    // rollback cannot undo it.
    dbms({"autocommit on"});
    disguise.autocommit_fails = true;
    EXPECT_NE(code_of("begin"), 0);
    disguise.autocommit_fails = false;
    dbms({"sql insert into t values (2)", "rollback"});
    EXPECT_EQ(ask("select count(*) from t"), "1");
}

TEST_F(OtherDbms, TextOutputsAreStreamedFromVersion380On) {
    disguise.texts[SQL_DRIVER_ODBC_VER] = "03.80";
    connect();
    run("global word(10) = 'sent'");
    disguise.streamed_output = "received" + std::string(8000, '.');
    dbms({"declare k cursor for insert into t select ::word inout where 0", "execute k using word"});
    EXPECT_EQ(disguise.streamed_input, "sent");
    EXPECT_EQ(values_of("word"), "received..");
    EXPECT_EQ(disguise.streamed_output, "");
}

// A decimal that a procedure gives back keeps every digit where it lands as text, which a double would change, and one
// that a double holds lands as the double would, whatever the source says of its precision.
TEST_F(OtherDbms, AnExactNumberGivenBackKeepsEveryDigit) {
    disguise.parameter_type = SQL_DECIMAL;
    connect();
    run("global amount(30)");
    dbms({"declare k cursor for insert into t select ::amount inout where 0"});
    for (const auto& [given, back] : {std::pair{"-12345678901234567.25", "-12345678901234567.25"}, {"12.50", "12.5"}}) {
        sm_n_putfield("amount", given);
        dbms({"execute k using amount"});
        EXPECT_EQ(values_of("amount"), back);
    }
}

// A prepared statement is described again once in each transaction that runs it, and after a statement that may have
// changed the tables; never twice within one.
TEST_F(OtherDbms, AStatementIsPreparedAgainOnceInEachTransaction) {
    connect();
    dbms({"declare k cursor for insert into t values (::n)"});
    const auto preparations_by = [&](std::initializer_list<std::string> statements) {
        const int before = disguise.preparations;
        dbms(statements);
        return disguise.preparations - before;
    };
    EXPECT_EQ(preparations_by({"execute k using 1", "execute k using 2", "sql insert into t values (1)"}), 0);
    EXPECT_EQ(preparations_by({"commit", "execute k using 1", "execute k using 2"}), 1);
    EXPECT_EQ(preparations_by({"rollback", "execute k using 1", "sql create table u (v)", "execute k using 2"}), 2);
    EXPECT_EQ(preparations_by({"autocommit on", "execute k using 1", "execute k using 2"}), 2);
}

// PostgreSQL refuses a statement whose result changed its types between its preparation and its run. Where the
// statement is a transaction of its own it runs again, prepared anew.
TEST_F(OtherDbms, OnPostgresAStatementWhoseResultChangedAsItWasToRunRunsAgain) {
    dbms({"declare c connection " + postgres_login, "sql create table w (id int, r int)",
          "sql insert into w values (1, 7)", "commit", "autocommit on",
          "declare get cursor for select r as answer from w where id = ::a", "execute get using 1"});
    EXPECT_EQ(values_of("answer"), "7");
    disguise.before_execute = [] {
        SQLHENV environment = nullptr;
        SQLHDBC other = nullptr;
        SQLHSTMT statement = nullptr;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment);
        SQLSetEnvAttr(environment, SQL_ATTR_ODBC_VERSION, odbc::sql_number(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, environment, &other);
        ASSERT_TRUE(odbc::succeeded(SQLDriverConnect(other, nullptr, odbc::sql_text("DSN=postgres;"), SQL_NTS, nullptr,
                                                     0, nullptr, SQL_DRIVER_NOPROMPT)));
        SQLAllocHandle(SQL_HANDLE_STMT, other, &statement);
        for (const char* const change :
             {"set lock_timeout = '10s'", "alter table w alter column r type text", "update w set r = 'x' || r"}) {
            EXPECT_TRUE(odbc::succeeded(SQLExecDirect(statement, odbc::sql_text(change), SQL_NTS))) << change;
        }
        SQLFreeHandle(SQL_HANDLE_STMT, statement);
        SQLDisconnect(other);
        SQLFreeHandle(SQL_HANDLE_DBC, other);
        SQLFreeHandle(SQL_HANDLE_ENV, environment);
    };
    dbms({"execute get using 1"});
    EXPECT_EQ(values_of("answer"), "x7");
}

TEST_F(OtherDbms, RepeatedStatementsAreNotPreparedAgainAndTakeNoMemory) {
    connect();
    dbms({"sql insert into t values (1)", "declare k cursor for select v as id from t where v <= ::n"});
    const auto work = [&](int times) {
        for (int i = 0; i < times; ++i) dbms({"execute k using 5", "sql update t set v = 1"});
        return allocated_bytes();
    };
    const size_t memory = work(10);
    const int preparations = disguise.preparations;
    EXPECT_LE(work(2000), memory + 20'000);
    EXPECT_EQ(disguise.preparations, preparations);
}

// The same on SQLite and on PostgreSQL.
class OtherDbmsOn : public OtherDbms, public testing::WithParamInterface<std::string> {
protected:
    void connect_with(const std::string& options = "") {
        const std::string login = GetParam() == "Sqlite" ? sqlite_login : postgres_login;
        dbms({"declare c connection " + login + options, "sql create table if not exists t (v int)", "commit"});
    }
};

INSTANTIATE_TEST_SUITE_P(On, OtherDbmsOn, testing::Values("Sqlite", "Postgres"),
                         [](const auto& row) { return row.param; });

// A data source whose autocommit cannot be switched off commits each statement as it runs: it says so rather than
// begin a transaction or roll one back.
TEST_P(OtherDbmsOn, ASourceThatCommitsEachStatementHoldsNoTransaction) {
    disguise.autocommit_fails = true;
    connect_with();
    messages.clear();
    expect_codes({{"autocommit off", DM_NOTSUPPORTED},
                  {"begin", DM_NOTSUPPORTED},
                  {"sql insert into t values (1)", 0},
                  {"rollback", DM_ROLLBACK},
                  {"autocommit on", 0},
                  {"autocommit off", DM_NOTSUPPORTED}});
    EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr("autocommit cannot be switched"),
                                               testing::HasSubstr("cannot hold a transaction"),
                                               testing::HasSubstr("nothing was rolled back"),
                                               testing::HasSubstr("autocommit cannot be switched")));
    EXPECT_EQ(code_of("commit"), 0);
    EXPECT_EQ(ask("select count(*) from t"), "1");
}

// Where each cursor has a connection of its own, a commit or a rollback ends the work of all of them, whichever cursor
// ran last.
TEST_P(OtherDbmsOn, WithOneActiveStatementTheTransactionEndsOnEveryCursorsConnection) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    const std::pair<const char*, const char*> endings[] = {{"commit", "always_rollback"},
                                                           {"rollback", "always_commit"}};
    for (const auto& [ending, on_disconnect] : endings) {
        connect_with(std::string(", disconnect_behavior='") + on_disconnect + "'");
        dbms({"sql delete from t", "commit", "declare k cursor for insert into t values (::v)", "execute k using 1",
              "sql select 1 as answer", ending, "close connection c"});
        connect_with();
        EXPECT_EQ(ask("select count(*) from t"), ending == std::string_view("commit") ? "1" : "0") << ending;
        dbms({"close connection c"});
    }
}

// Where each cursor has a connection of its own, an autocommit switch that one of them refuses leaves each of the
// others as the connection's state says: after a refused begin, and after a transaction's end, what the connection
// writes next under autocommit is committed as it runs, not kept for a transaction that is not there.
TEST_P(OtherDbmsOn, WithOneActiveStatementAnAutocommitSwitchThatOneConnectionRefusesLeavesTheOthersInAutocommit) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    const struct {
        const char* before;  // if not null, run before the switch
        const char* refused;
        int taken;  // switches that succeed before the one refused, in the order the connections end
    } switches[] = {{nullptr, "begin", 2}, {"begin", "commit", 2}, {"begin", "commit", 0}};
    for (const auto& [before, refused, taken] : switches) {
        connect_with(", disconnect_behavior='always_rollback'");
        dbms({"sql delete from t", "commit", "autocommit on", "declare k cursor for select 1 as answer", "execute k",
              "sql select 1 as answer"});
        if (before) dbms({before});
        // 2: the connection's own and the default cursor's, not k's; 0: the connection's own, whose refusal must
        // not keep the default cursor's connection out of autocommit.
        disguise.autocommit_switches_left = taken;
        EXPECT_NE(code_of(refused), 0) << refused << taken;
        disguise.autocommit_switches_left = -1;
        dbms({"sql insert into t values (1)", "close connection c"});
        connect_with();
        EXPECT_EQ(ask("select count(*) from t"), "1") << refused << taken;
        dbms({"close connection c"});
    }
}

// Where each cursor has a connection of its own and a switch that one of them refuses cannot be undone on another, that
// one stays switched while the connection's state says none was: the refusal says which, and what becomes of what it
// writes.
TEST_P(OtherDbmsOn, WithOneActiveStatementASwitchThatCannotBeUndoneSaysWhatItLeft) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    const struct {
        const char* before;
        const char* refused;
        const char* told;
    } switches[] = {
        {"autocommit on", "begin",
         "Autocommit could not be switched back on for the default cursor: what it changes waits for a commit or a "
         "rollback."},
        {"autocommit off", "autocommit on",
         "Autocommit could not be switched back off for the default cursor: what it changes is committed as it runs."},
    };
    for (const auto& [before, refused, told] : switches) {
        SCOPED_TRACE(refused);
        connect_with();
        // k holds no result, which would keep autocommit from being switched.
        dbms({before, "declare k cursor for insert into t values (1)", "execute k", "sql select 1 as answer"});
        // The connection's own handle, which runs the default cursor's statements that need no cursor, takes the
        // switch and refuses to be switched back once the next connection has refused it.
        disguise.autocommit_switches_left = 1;
        disguise.autocommit_refusals = 2;
        EXPECT_NE(code_of(refused), 0);
        disguise.autocommit_switches_left = -1;
        EXPECT_EQ(last_error_text(), told);
        dbms({"rollback", "close connection c"});
    }
}

// Where each cursor has a connection of its own, a connection that refuses autocommit at the transaction's end stays
// out of it while the connection's state says autocommit: the refusal says which, and what becomes of what it writes.
TEST_P(OtherDbmsOn, WithOneActiveStatementAnEndThatOneConnectionRefusesSaysWhichStaysOutOfAutocommit) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    for (const char* ending : {"commit", "rollback"}) {
        SCOPED_TRACE(ending);
        connect_with();
        dbms({"autocommit on", "begin", "declare k cursor for insert into t values (1)", "execute k"});
        // The connection's own handle and the default cursor's connection take the switch, k's connection refuses it.
        disguise.autocommit_switches_left = 2;
        EXPECT_NE(code_of(ending), 0);
        disguise.autocommit_switches_left = -1;
        EXPECT_EQ(last_error_text(),
                  "Autocommit could not be switched back on for cursor k: what it changes waits for a commit or a "
                  "rollback.");
        dbms({"rollback", "close connection c"});
    }
}

// Where each cursor has a connection of its own, what a cursor changed stays in the transaction after the cursor is
// closed: the transaction's commit or rollback ends it, as the disconnection does, and is heard as such; a close ends
// nothing. A cursor that changed nothing leaves at once. The next cursor takes over the closed one's connection.
TEST_P(OtherDbmsOn, WithOneActiveStatementAClosedCursorsChangesWaitForTheTransactionsEnd) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    const ScopedValue hook(database_hook, &hear_ends);
    const struct {
        const char* on_disconnect;
        const char* ending;
        TransactionEnd heard;
        const char* kept;
    } cases[] = {{"always_commit", "rollback", TransactionEnd::rolled_back, "0"},
                 {"always_rollback", "commit", TransactionEnd::committed, "2"},
                 {"always_commit", "close connection c", TransactionEnd::committed, "2"},
                 {"always_rollback", "close connection c", TransactionEnd::rolled_back, "0"},
                 {"always_rollback", "autocommit on", TransactionEnd::autocommit_on, "2"}};
    for (const auto& [on_disconnect, ending, heard, kept] : cases) {
        SCOPED_TRACE(std::string(on_disconnect) + ", " + ending);
        connect_with(std::string(", disconnect_behavior='") + on_disconnect + "'");
        dbms({"sql delete from t", "commit", "declare k cursor for insert into t values (1)", "execute k",
              "declare r cursor for select 1 as answer", "execute r"});
        ends_heard.clear();
        const int disconnections = disguise.disconnections;
        dbms({"close cursor r"});
        EXPECT_EQ(disguise.disconnections, disconnections + 1);
        dbms({"close cursor k"});
        EXPECT_EQ(disguise.disconnections, disconnections + 1);
        const int connections = disguise.connections;
        dbms({"declare k cursor for insert into t values (2)", "execute k", "close cursor k"});
        EXPECT_EQ(disguise.connections, connections);
        EXPECT_EQ(disguise.disconnections, disconnections + 1);
        EXPECT_THAT(ends_heard, testing::IsEmpty());
        dbms({ending});
        EXPECT_THAT(ends_heard, testing::ElementsAre(heard));
        if (ending == std::string_view("close connection c")) connect_with();
        EXPECT_EQ(ask("select count(*) from t"), kept);
        dbms({"close connection c"});
    }
}

// Where each cursor has a connection of its own, a cursor that needs rows that another changed waits for the
// transaction's end, which cannot come while it waits: it waits only so long, and says why it was stopped. What the
// others changed stays in the transaction.
TEST_F(OtherDbms, OnPostgresWithOneActiveStatementACursorWaitingForAnothersChangesIsStoppedAndSaysWhy) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    // Should the wait not be bounded, the server ends it, with words of its own.
    dbms({"declare c connection " + postgres_login, "sql alter role tester set lock_timeout = '20s'",
          "sql create table t (v int)", "sql insert into t values (1)", "commit"});
    for (const bool closed : {true, false}) {
        SCOPED_TRACE(closed ? "closed" : "open");
        dbms({"declare waits cursor for update t set v = v + 10", "declare changes cursor for update t set v = v + 1",
              "execute changes"});
        if (closed) dbms({"close cursor changes"});
        EXPECT_THAT(disguise.query_timeouts, testing::Each(0));
        EXPECT_NE(dm_dbms("execute waits"), 0);
        EXPECT_THAT(disguise.query_timeouts, testing::Contains(testing::Gt(0)));
        EXPECT_THAT(error_states(), testing::EndsWith(" HYT00"));
        EXPECT_THAT(dm_var_get_str(DmVariable::engine_error_text, 2),
                    testing::HasSubstr("another cursor of this transaction changed"));
        dbms({"commit", "close cursor waits"});
        if (!closed) dbms({"close cursor changes"});
        disguise.query_timeouts.clear();
    }
    EXPECT_EQ(ask("select v from t"), "3");
    dbms({"close connection c"});
}

// A source that reads the rows as they are fetched (PostgreSQL through declared cursors) may wait at a fetch for rows
// that another cursor of the transaction locked. PostgreSQL's driver sends a bound only with a statement's run, and its
// fetches wait under the bound of the connection's last run: a query's run takes the bound also before others hold
// changes, and the fetch is stopped by it with no lock timeout set on the server. A lock timeout that is shorter ends
// the wait first, and the reason follows its words. What the other cursor changed is kept.
TEST_F(OtherDbms, OnPostgresWithOneActiveStatementAFetchWaitingForAnothersChangesIsStoppedAndSaysWhy) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    dbms({"declare c connection " + postgres_login + ", conn_string='UseDeclareFetch=1;Fetch=2'",
          "sql create table t (v int)",
          "sql create function touch(n int) returns int language sql as 'update t set v = v where v = n returning n'",
          "commit"});
    // 20 seconds stands for none: should the fetch not be bounded, the test fails rather than waits for ever.
    for (const auto& [lock_timeout, states, reason] :
         {std::tuple{"20s", "57014 HYT00", "The statement was stopped after waiting 30 seconds: it may need rows"},
          {"100ms", "55P03 HYT00", "The data source stopped the statement's wait for a lock: it may need rows"}}) {
        SCOPED_TRACE(lock_timeout);
        // Each cursor's connection is new, and starts with the role's settings.
        dbms({"sql delete from t", "sql insert into t values (1), (2), (3), (4), (5), (6)",
              std::string("sql alter role tester set lock_timeout = '") + lock_timeout + "'", "commit",
              "declare reads cursor for select touch(v) as id from t order by v", "with cursor reads occur 1 max 2",
              "execute reads", "with cursor reads continue",
              "declare changes cursor for update t set v = 60 where v = 6", "execute changes"});
        EXPECT_EQ(values_of("id"), "3,4");
        disguise.query_timeouts.clear();
        EXPECT_NE(dm_dbms("with cursor reads continue"), 0);
        EXPECT_THAT(disguise.query_timeouts, testing::Contains(testing::Gt(0)));
        EXPECT_EQ(error_states(), states);
        EXPECT_THAT(dm_var_get_str(DmVariable::engine_error_text, 2), testing::StartsWith(reason));
        dbms({"close cursor reads", "commit", "close cursor changes"});
        EXPECT_EQ(ask("select sum(v) from t"), "75");
    }
    // Such a query's run is bounded also where it waits for another program, and says so.
    dbms({"sql alter role tester set lock_timeout = '20s'", "commit", "declare other connection " + postgres_login,
          "with connection other sql update t set v = 10 where v = 1", "connection c",
          "declare reads cursor for select touch(v) as id from t order by v"});
    EXPECT_NE(dm_dbms("execute reads"), 0);
    EXPECT_EQ(error_states(), "57014 HYT00");
    EXPECT_THAT(dm_var_get_str(DmVariable::engine_error_text, 2),
                testing::HasSubstr("the longest that a query waits within a transaction"));
    dbms({"close cursor reads", "rollback", "with connection other rollback", "close connection other",
          "close connection c"});
}

// SQLite ignores the bound: its own busy timeout ends the wait, in its words, which are then followed by the reason.
TEST_F(OtherDbms, OnSqliteWithOneActiveStatementAWriteWaitingForAnothersChangesSaysWhyItWasStopped) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    dbms({"declare c connection " + sqlite_login + ", conn_string='Timeout=100'",
          "sql create table if not exists t (v)", "sql delete from t", "commit",
          "declare k cursor for insert into t values (1)", "execute k",
          "declare w cursor for insert into t values (2)"});
    EXPECT_NE(dm_dbms("execute w"), 0);
    EXPECT_THAT(dm_var_get_str(DmVariable::engine_error_text), testing::HasSubstr("database is locked"));
    EXPECT_TRUE(says_why_the_wait_stopped(" HYT00"));
    dbms({"close cursor w", "commit", "close cursor k"});
    EXPECT_EQ(ask("select count(*) from t"), "1");
    dbms({"close connection c"});
}

SQLULEN query_timeout_of(SQLHSTMT handle) {
    SQLULEN seconds = 0;
    EXPECT_EQ(SQLGetStmtAttr(handle, SQL_ATTR_QUERY_TIMEOUT, &seconds, 0, nullptr), SQL_SUCCESS);
    return seconds;
}

// The application's own limit on how long a cursor's statement may wait, set on its handle, unseen by the driver.
constexpr SQLULEN own_limit = 2;  // seconds

SQLHSTMT limited_cursor(const char* name) {
    SQLHSTMT handle = nullptr;
    EXPECT_EQ(dm_get_db_cursor_handle(name, &handle, sizeof handle), DM_HANDLE_COPIED);
    EXPECT_EQ(__real_SQLSetStmtAttr(handle, SQL_ATTR_QUERY_TIMEOUT, odbc::sql_number(own_limit), SQL_IS_UINTEGER),
              SQL_SUCCESS);
    return handle;
}

// A limit that the application set on a cursor's handle itself is its own: no run takes it away, and a shorter one
// holds beside others' changes.
TEST_F(OtherDbms, OnPostgresWithOneActiveStatementALimitThatTheApplicationSetOnACursorHolds) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    dbms({"declare c connection " + postgres_login, "sql alter role tester set lock_timeout = '20s'",
          "sql create table t (v int)", "sql insert into t values (1)", "commit",
          "declare reads cursor for select v from t"});
    const SQLHSTMT reads = limited_cursor("reads");
    dbms({"execute reads"});
    EXPECT_EQ(query_timeout_of(reads), own_limit);
    dbms({"close cursor reads", "declare waits cursor for update t set v = v + 10"});
    const SQLHSTMT waits = limited_cursor("waits");
    dbms({"declare changes cursor for update t set v = v + 1", "execute changes"});
    EXPECT_NE(dm_dbms("execute waits"), 0);
    EXPECT_THAT(error_states(), testing::EndsWith("57014"));
    EXPECT_EQ(query_timeout_of(waits), own_limit);
    EXPECT_THAT(disguise.query_timeouts, testing::IsEmpty());
    dbms({"rollback", "close cursor waits", "close cursor changes", "close connection c"});
}

// Rows that a statement wrote and gives back (INSERT ... RETURNING, a query of a function that writes) are changes as
// any others: they wait for the transaction's end after their cursor is closed. A statement that reads, though it
// locks, leaves at once. (SQLite's driver gives no rows of a write, and its SQL defines no functions.)
TEST_F(OtherDbms, OnPostgresWithOneActiveStatementRowsThatAWriteGivesBackWaitForTheTransactionsEnd) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    dbms({"declare c connection " + postgres_login, "sql create table t (v int)",
          "sql create function w(n int) returns int language sql as 'insert into t values (n) returning n'",
          "sql create schema s",
          "sql create function s.upper(n int) returns int language sql as 'insert into t values (n) returning n'",
          "commit", "declare w cursor for insert into t values (7) returning v as answer", "execute w",
          "declare w2 cursor for with n as (select 8 as v) insert into t select v from n returning v as answer",
          "execute w2", "declare f cursor for select w(9) as answer", "execute f",
          "declare r cursor for select v as id from t for update", "execute r"});
    EXPECT_EQ(values_of("answer"), "9");
    // A function of the database's own may be called as a standard one is.
    dbms({"declare q cursor for select s.upper(10) as answer", "execute q"});
    const int disconnections = disguise.disconnections;
    dbms({"close cursor w", "close cursor w2", "close cursor f", "close cursor r", "close cursor q"});
    EXPECT_EQ(disguise.disconnections, disconnections + 1);
    dbms({"rollback"});
    EXPECT_EQ(ask("select count(*) from t"), "0");
    dbms({"close connection c"});
}

// A commit that fails on a closed cursor's connection (SQLite's, while another connection reads) leaves what it holds
// in the transaction, as on any other connection: the next commit or rollback ends it, and it holds no lock after.
TEST_F(OtherDbms, WithOneActiveStatementAClosedCursorWhoseCommitFailedStaysInTheTransaction) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    for (const auto& [ending, kept] : {std::pair{"commit", "1"}, {"rollback", "0"}}) {
        SCOPED_TRACE(ending);
        dbms({"declare c connection " + sqlite_login + ", conn_string='Timeout=100'",
              "sql create table if not exists t (v)", "sql delete from t", "commit",
              "declare k cursor for insert into t values (1)", "execute k", "close cursor k",
              "declare reader connection " + sqlite_login + ", conn_string='Timeout=100'",
              "with connection reader sql select count(*) from t", "connection c"});
        EXPECT_NE(dm_dbms("commit"), 0);
        EXPECT_THAT(dm_var_get_str(DmVariable::engine_error_text), testing::HasSubstr("database is locked"));
        dbms({"with connection reader rollback", "connection c", ending,
              "with connection reader sql insert into t values (5)", "with connection reader rollback",
              "close connection reader"});
        EXPECT_EQ(ask("select count(*) from t"), kept);
        dbms({"close connection c"});
    }
}

// Through declared cursors PostgreSQL reads the rest of a cursor's rows as the commit keeps them for later fetches, and
// a query that writes locks rows as it reads them: ended first, that cursor's connection would wait for a row that
// another connection of the transaction holds until its own commit. The connections whose rows are still to come end
// after those that hold changes. The kept rows come after the commit.
TEST_F(OtherDbms, OnPostgresWithOneActiveStatementACommitWaitsForNoLockOfItsOwnTransaction) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    // Should the commit wait, the server ends it after 20 seconds.
    dbms({"declare c connection " + postgres_login + ", conn_string='UseDeclareFetch=1;Fetch=2'",
          "sql alter role tester set lock_timeout = '20s'", "sql create table t (v int)",
          "sql insert into t values (1), (2), (3), (4), (5), (6)",
          "sql create function touch(n int) returns int language sql as 'update t set v = v where v = n returning n'",
          "commit", "declare changes cursor for update t set v = 60 where v = 6",
          "declare reads cursor for select touch(v) as id from t order by v", "with cursor reads occur 1 max 2",
          "execute reads", "execute changes"});
    EXPECT_EQ(dm_dbms("commit"), 0) << error_states();
    dbms({"with cursor reads continue"});
    EXPECT_EQ(values_of("id"), "3,4");
    dbms({"close cursor reads", "close cursor changes"});
    EXPECT_EQ(ask("select sum(v) from t"), "75");
    dbms({"close connection c"});
}

// Two cursors whose rows are still to come, each locking rows that the other's rest needs: whichever commits first
// would wait until the other ends, which cannot come before. Its commit waits only as long as its fetches would (here
// the application's own limit on its handle), or less where the server's lock timeout is shorter, and says why it was
// stopped. The commit ends plainly: it says whose changes are committed and whose are not, and those are not.
TEST_F(OtherDbms, OnPostgresWithOneActiveStatementACommitWaitingForAnotherCursorsLocksIsStoppedAndSaysWhy) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    dbms({"declare c connection " + postgres_login + ", conn_string='UseDeclareFetch=1;Fetch=2'",
          "sql create table t (v int)", "sql create table u (v int)",
          "sql create function touch(n int) returns int language sql as 'update t set v = v where v = n returning n'",
          "commit"});
    // 20 seconds stands for none: should the commit not be bounded, the server ends it, in its own words only.
    for (const auto& [lock_timeout, own_limit, words] :
         {std::tuple{"20s", true, "The commit was stopped after waiting 2 seconds: "},
          {"100ms", false, "The data source stopped the commit's wait for a lock: "}}) {
        SCOPED_TRACE(lock_timeout);
        dbms({"sql delete from t", "sql delete from u", "sql insert into t values (1), (2), (3), (4), (5), (6)",
              std::string("sql alter role tester set lock_timeout = '") + lock_timeout + "'", "commit",
              "declare changes cursor for insert into u values (1)", "execute changes",
              "declare up cursor for select touch(v) as id from t order by v", "with cursor up occur 1 max 2",
              "declare down cursor for select touch(v) as id from t order by v desc",
              "with cursor down occur 1 max 2"});
        if (own_limit) {
            limited_cursor("up");
            limited_cursor("down");
        }
        dbms({"execute up", "execute down"});
        EXPECT_NE(dm_dbms("commit"), 0);
        EXPECT_THAT(error_states(), testing::StartsWith("55P03 HYT00"));
        EXPECT_THAT(error_states(), testing::EndsWith(" 25S01"));
        EXPECT_THAT(dm_var_get_str(DmVariable::engine_error_text, 2),
                    testing::MatchesRegex(std::string(words) +
                                          "the rows still to come of cursor (up|down), which the data source reads as "
                                          "it commits, may need rows that another cursor of this transaction holds "
                                          "locked until it commits\\."));
        EXPECT_EQ(last_error_text(),
                  "The commit failed after part of the transaction was committed: what cursor changes changed is "
                  "committed, and what cursor down and cursor up changed is not.");
        dbms({"close cursor up", "close cursor down", "close cursor changes"});
        EXPECT_EQ(ask("select count(*) from u"), "1");
    }
    dbms({"close connection c"});
}

// The first answer that a query gives on a connection's handle.
std::string answer_on(SQLHANDLE connection, const char* query) {
    SQLHSTMT statement = nullptr;
    if (!odbc::succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) return "none";
    char text[64] = "";
    SQLLEN length = 0;
    const bool answered = odbc::succeeded(SQLExecDirect(statement, odbc::sql_text(query), SQL_NTS)) &&
                          odbc::succeeded(SQLFetch(statement)) &&
                          odbc::succeeded(SQLGetData(statement, 1, SQL_C_CHAR, text, sizeof text, &length));
    SQLFreeHandle(SQL_HANDLE_STMT, statement);
    return answered ? text : "none";
}

// Such a commit is bounded before it begins, for its transaction alone: as long as the cursor's fetches may wait,
// which is 30 seconds where the application set no limit of its own, and never longer than the server's own bound.
// The connection that ends last waits for no other, and keeps the server's.
TEST_F(OtherDbms, OnPostgresWithOneActiveStatementTheBoundOfACommitThatMayWaitIsThirtySecondsByDefault) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    dbms({"declare c connection " + postgres_login + ", conn_string='UseDeclareFetch=1;Fetch=2'",
          "sql create table t (v int)", "sql insert into t values (1), (2), (3), (4), (5), (6)", "commit"});
    std::vector<std::string> bounds;
    for (const auto& [server_bound, own_limit, first, last] : {std::tuple{"0", false, "30s", "0"},
                                                               {"1min", false, "30s", "1min"},
                                                               {"10s", false, "10s", "10s"},
                                                               {"0", true, "2s", "0"}}) {
        SCOPED_TRACE(server_bound);
        dbms({std::string("sql alter role tester set lock_timeout = '") + server_bound + "'", "commit",
              "declare up cursor for select v from t order by v", "with cursor up occur 1 max 2",
              "declare down cursor for select v from t order by v desc", "with cursor down occur 1 max 2"});
        if (own_limit) {
            limited_cursor("up");
            limited_cursor("down");
        }
        dbms({"execute up", "execute down"});
        bounds.clear();
        disguise.before_end = [&](SQLHANDLE connection) {
            const std::string bound = answer_on(connection, "show lock_timeout");
            if (bound != "none") bounds.push_back(bound);
        };
        EXPECT_EQ(dm_dbms("commit"), 0);
        disguise.before_end = {};
        // The transaction's own connection, older than the server's bound, ends first.
        ASSERT_GE(bounds.size(), 2U);
        EXPECT_THAT(std::vector(bounds.end() - 2, bounds.end()), testing::ElementsAre(first, last));
        dbms({"close cursor up", "close cursor down"});
    }
    dbms({"close connection c"});
}

// SQLite takes its lock for writing only as it commits, and waits until the other connections that read end their
// transactions: the connections of the transaction that changed nothing end first.
TEST_F(OtherDbms, OnSqliteWithOneActiveStatementTheCommitEndsTheReadersFirst) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    dbms({"declare c connection " + sqlite_login + ", conn_string='Timeout=100'",
          "sql create table if not exists t (v)", "sql delete from t", "commit",
          "declare reads cursor for select count(*) as answer from t", "execute reads",
          "declare writes cursor for insert into t values (1)", "execute writes"});
    EXPECT_EQ(dm_dbms("commit"), 0) << error_states();
    dbms({"close cursor reads", "close cursor writes"});
    EXPECT_EQ(ask("select count(*) from t"), "1");
    dbms({"close connection c"});
}

// Where each cursor has a connection of its own, a commit that one of them refuses (here a deferred key) after another
// has committed says whose changes are committed (a connection that a closed cursor left holds that cursor's changes
// only until the transaction ends). What the cursors after it changed is not committed: it waits for the rollback, or
// is rolled back at once where autocommit is wished, or where the connection closes.
TEST_F(OtherDbms, OnPostgresWithOneActiveStatementACommitRefusedAfterAnotherCommittedSaysWhichAndCommitsNoMore) {
    disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
    dbms({"declare c connection " + postgres_login, "sql create table t (v int)",
          "sql create table u (v int, constraint once unique (v) deferrable initially deferred)", "commit"});
    // A second commit finds nothing of the refused transaction to commit: PostgreSQL has undone the refused part.
    for (const auto& [autocommit, ending, then] : {std::tuple{"autocommit off", "commit", "rollback"},
                                                   {"autocommit off", "commit", "commit"},
                                                   {"autocommit on", "commit", "rollback"},
                                                   {"autocommit off", "close connection c", ""}}) {
        SCOPED_TRACE(std::string(autocommit) + ", " + ending + ", " + then);
        dbms({"declare gone cursor for insert into t values (0)", "execute gone", "close cursor gone",
              "declare later cursor for insert into t values (3)", "commit", autocommit, "begin", "execute later",
              "declare refused cursor for insert into u values (1), (1)", "execute refused",
              "declare first cursor for insert into t values (1)", "execute first"});
        EXPECT_NE(dm_dbms(ending), 0);
        EXPECT_THAT(error_states(), testing::StartsWith("23505"));
        EXPECT_THAT(error_states(), testing::EndsWith("25S01"));
        EXPECT_EQ(last_error_text(),
                  "The commit failed after part of the transaction was committed: what cursor first "
                  "changed is committed, and what cursor refused and cursor later changed is not.");
        if (ending == std::string_view("commit")) {
            dbms({then, "close cursor later", "close cursor refused", "close cursor first", "autocommit off"});
        } else {
            dbms({"declare c connection " + postgres_login});
        }
        EXPECT_EQ(ask("select sum(v) from t"), "1");
        dbms({"sql delete from t", "commit"});
    }
    dbms({"close connection c"});
}

// Switching autocommit on commits what waits, and fails where that commit is refused (PostgreSQL's driver answers the
// switch as done, having undone the work): autocommit then stays off. So also where each cursor has a connection of its
// own and the refusal comes after another cursor's commit, which the error names.
TEST_F(OtherDbms, OnPostgresSwitchingAutocommitOnFailsWhereItsCommitIsRefused) {
    dbms({"declare c connection " + postgres_login, "sql create table t (v int)",
          "sql create table u (v int, constraint once unique (v) deferrable initially deferred)", "commit",
          "close connection c"});
    for (const auto& [one_active_statement, committed] : {std::pair{false, ""}, {true, "1"}}) {
        SCOPED_TRACE(one_active_statement ? "one active statement" : "statements side by side");
        if (one_active_statement) disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
        dbms({"declare c connection " + postgres_login, "declare refused cursor for insert into u values (1), (1)",
              "execute refused", "declare first cursor for insert into t values (1)", "execute first"});
        EXPECT_NE(dm_dbms("autocommit on"), 0);
        EXPECT_THAT(error_states(), testing::StartsWith("23505"));
        EXPECT_EQ(ask("select sum(v) from t"), committed);
        dbms({"declare later cursor for insert into t values (2)", "execute later", "rollback"});
        EXPECT_EQ(ask("select sum(v) from t"), committed);
        EXPECT_EQ(dm_dbms("autocommit on"), 0) << error_states();
        dbms({"close cursor refused", "close cursor first", "close cursor later", "sql delete from t",
              "close connection c"});
    }
}

// SQLite keeps the work of a commit that it refuses while another connection reads: switching autocommit on then fails
// and autocommit stays off, so a change that follows waits with that work for the next rollback; once the reader is
// done the switch commits what waits.
TEST_F(OtherDbms, OnSqliteSwitchingAutocommitOnFailsWhereItsCommitIsRefused) {
    for (const bool one_active_statement : {false, true}) {
        SCOPED_TRACE(one_active_statement ? "one active statement" : "statements side by side");
        if (one_active_statement) disguise.numbers[SQL_MAX_CONCURRENT_ACTIVITIES] = 1;
        dbms({"declare c connection " + sqlite_login + ", conn_string='Timeout=100'",
              "sql create table if not exists t (v)", "sql delete from t", "commit",
              "declare first cursor for insert into t values (1)", "execute first",
              "declare reader connection " + sqlite_login + ", conn_string='Timeout=100'",
              "with connection reader sql select count(*) from t", "connection c"});
        EXPECT_NE(dm_dbms("autocommit on"), 0);
        EXPECT_THAT(dm_var_get_str(DmVariable::engine_error_text), testing::HasSubstr("database is locked"));
        dbms({"with connection reader rollback", "connection c", "execute first", "rollback"});
        EXPECT_EQ(ask("select count(*) from t"), "0");
        dbms({"execute first"});
        EXPECT_EQ(dm_dbms("autocommit on"), 0) << error_states();
        EXPECT_EQ(ask("select count(*) from t", "with connection reader"), "1");
        dbms({"close connection reader", "close cursor first", "close connection c"});
    }
}

// A statement that may change tables (a procedure call; on SQLite, which has none, a CREATE TABLE) is not described
// again after its own runs within a transaction: only the others are, and it is in the next transaction.
TEST_P(OtherDbmsOn, AStatementThatMayChangeTablesIsNotPreparedAgainByItsOwnRuns) {
    connect_with();
    const bool is_sqlite = GetParam() == "Sqlite";
    if (!is_sqlite)
        dbms({"sql create function p(a int) returns int language sql as 'insert into t values (a) returning a'",
              "commit"});
    dbms({"declare k cursor for " + std::string(is_sqlite ? "create table if not exists u (v int)" : "call p(::n)"),
          "declare other cursor for insert into t values (::n)", "execute other using 0"});
    const auto run_k = [&](int n) {
        return is_sqlite ? std::string("execute k") : format_text("execute k using %d", n);
    };
    const auto preparations_by = [&](std::initializer_list<std::string> statements) {
        const int before = disguise.preparations;
        dbms(statements);
        return disguise.preparations - before;
    };
    EXPECT_EQ(preparations_by({run_k(1), run_k(2), run_k(3)}), 0);
    EXPECT_EQ(preparations_by({"execute other using 4", run_k(5)}), 1);
    EXPECT_EQ(preparations_by({"commit", run_k(6), run_k(7)}), 1);
    EXPECT_EQ(ask("select count(*) from t"), is_sqlite ? "2" : "8");
}

// A statement that only writes rows (SQLite's REPLACE INTO, PostgreSQL's MERGE) leaves the others as described.
TEST_P(OtherDbmsOn, AStatementThatOnlyWritesRowsLeavesTheOthersDescribed) {
    connect_with();
    const std::string writes = GetParam() == "Sqlite" ? "replace into t values (::n)"
                                                      : "merge into t using (select cast(::n as int) as v) s on false "
                                                        "when not matched then insert values (s.v)";
    dbms({"declare w cursor for " + writes, "declare other cursor for insert into t values (::n)",
          "execute other using 0", "execute w using 1"});
    const int before = disguise.preparations;
    dbms({"execute other using 2", "execute w using 3", "execute other using 4"});
    EXPECT_EQ(disguise.preparations, before);
    EXPECT_EQ(ask("select count(*) from t"), "5");
}

}  // namespace
}  // namespace kov::test
