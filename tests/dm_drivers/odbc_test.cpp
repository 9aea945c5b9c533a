#include "dm/connection.h"
#include "dm/odbc/connection_string.h"
#include "dm/odbc/dates.h"
#include "dm/odbc/procedure_call.h"
#include "dm_drivers/driver_test.h"
#include "runtime/text.h"

namespace kov::test {
namespace {

using testing::HasSubstr;
using testing::Not;

TEST(OdbcTexts, AValueCannotLeaveItsPairOfTheConnectionString) {
    const std::string text =
        odbc::connection_pair("PWD", "a};DSN=other") + odbc::connection_pair("DB", "") + "x; Y = 1";
    EXPECT_EQ(text, "PWD={a}};DSN=other};x; Y = 1");
    const auto pairs = odbc::split_connection_string(text);
    ASSERT_EQ(pairs.size(), 2u);
    EXPECT_EQ(pairs[0].value, "a};DSN=other");
    EXPECT_EQ(pairs[1].key, "Y");
}

TEST(OdbcTexts, ProcedureCallsAreRewritten) {
    const std::tuple<const char*, bool, const char*> cases[] = {
        {"{? = call p(?, ? OUTPUT)}", false, "{? = call p(?, ? )}"},
        {"Call p(?  inout, '? out', ? outer, ? outp)", true, "{Call p(?  , '? out', ? outer, ? )}"},
        {"call p(? out)", false, "{call p(? out)}"},
        {"caller(?)", true, "none"},
    };
    for (const auto& [given, has_outputs, expected] : cases) {
        const auto call = odbc::as_procedure_call(given, has_outputs);
        EXPECT_EQ(call ? call->text : "none", expected) << given;
    }
}

TEST_F(DriverTest, DatesKeepTheirAbsentParts) {
    const auto literal = [](const char* text, bool complete = false) {
        return odbc::date_literal(odbc::read_date(text).value(), complete);
    };
    EXPECT_EQ(literal("2004-01-05"), "{d '2004-01-05'}");
    EXPECT_EQ(literal("12:30:01.5"), "{t '12:30:01'}");
    EXPECT_EQ(literal("2004-01-05T12:30"), "{ts '2004-01-05 12:30:00'}");
    EXPECT_EQ(literal("2004-01-05", true), "{ts '2004-01-05 00:00:00'}");
    EXPECT_FALSE(odbc::read_date("soon"));
    EXPECT_EQ(dm_set_driver_option("odbc", "LONG_ESCAPE_SEQ", 1), 0);
    EXPECT_EQ(literal("12:30:01"), "--(*vendor(Microsoft), product(ODBC) t '12:30:01' *)--");
}

class OdbcSqlite : public DriverTest {
protected:
    OdbcSqlite() {
        dbms({"declare c connection " + sqlite_login, "sql create table t (id int primary key, name varchar(3))",
              "commit"});
    }
};

TEST_F(OdbcSqlite, OptionsAreCheckedAndKept) {
    EXPECT_EQ(dm_set_driver_option("odbc", "long_escape_seq", 2), DM_ABORTED);
    EXPECT_EQ(dm_get_driver_option("odbc", "unknown"), DM_ABORTED);
    EXPECT_EQ(dm_set_connection_option("c", "set_concurrency", 5), DM_ABORTED);
    for (const char* const option : {"case_flag", "oracle_empty_string", "long_date_bind", "set_concurrency"}) {
        EXPECT_EQ(dm_get_connection_option("c", option), 0) << option;
        EXPECT_EQ(dm_set_connection_option("c", option, 1), 0) << option;
        EXPECT_EQ(dm_get_connection_option("c", option), 1) << option;
    }
    EXPECT_EQ(dm_connection_find("c")->case_handling, DM_FORCE_TO_UPPER_CASE);

    void* handle = nullptr;
    EXPECT_EQ(dm_get_db_conn_handle("c", &handle, sizeof handle), DM_HANDLE_COPIED);
    EXPECT_NE(handle, nullptr);
    expect_codes({{"declare x connection with completion='perhaps'", DM_BAD_ARGS},
                  {"declare x connection with disconnect_behavior='perhaps'", DM_BAD_ARGS},
                  {"declare x connection with datasource='absent'", DM_LOGON_DENIED}});
}

TEST_F(OdbcSqlite, OptionsChangeHowValuesMove) {
    dm_set_driver_option("odbc", "blank_as_null", 1);
    dm_set_driver_option("odbc", "extended_fetch", 0);
    dm_set_driver_option("odbc", "no_more_rows_value", 1403);
    dbms({"declare add cursor for insert into t values (::a, ::b)", "execute add using 1, ''",
          "execute add using 9007199254740993, 'longer than declared'", "sql select * from t order by id"});
    EXPECT_EQ(dm_var_get_int(DmVariable::engine_error_code), 1403);
    EXPECT_EQ(values_of("id"), "1,9007199254740993");
    EXPECT_EQ(values_of("name"), ",longer than declared");
}

TEST_F(OdbcSqlite, AutocommitPausesDuringATransaction) {
    dbms({"autocommit on", "sql insert into t (id) values (1)", "begin", "sql insert into t (id) values (2)",
          "rollback", "sql insert into t (id) values (3)", "rollback", "autocommit off",
          "sql insert into t (id) values (4)", "rollback", "sql select id from t"});
    EXPECT_EQ(values_of("id"), "1,3");
}

// SQLite keeps a transaction whose commit failed, and the driver commits it again when autocommit comes back on. Here
// the other connection's read makes both fail; the desk's rollback must still find the work there to undo, and it
// must not go out with the next commit. The connection waits a tenth of a second for the locked database.
TEST_F(OdbcSqlite, ACommitThatFailsUnderAutocommitKeepsNothing) {
    dbms({"close connection c", "declare c connection " + sqlite_login + ", conn_string='Timeout=100'", "autocommit on",
          "declare reader connection " + sqlite_login, "with connection reader sql select count(*) from t",
          "connection c", "begin", "sql insert into t (id) values (1)"});
    EXPECT_NE(dm_dbms("commit"), 0);
    EXPECT_THAT(dm_var_get_str(DmVariable::engine_error_text), HasSubstr("database is locked"));
    dbms({"with connection reader rollback", "connection c", "rollback"});

    EXPECT_EQ(ask("select count(*) from t"), "0");
    dbms({"with connection reader sql insert into t (id) values (5)", "with connection reader commit", "connection c",
          "begin", "sql insert into t (id) values (2)", "commit", "sql select id from t order by id"});
    EXPECT_EQ(values_of("id"), "2,5");
}

TEST_F(OdbcSqlite, ADisconnectDoesAsItWasTold) {
    for (const std::string behavior : {"always_rollback", "do_nothing"}) {
        dbms({"declare d connection " + sqlite_login + ", disconnect_behavior='" + behavior + "'",
              "with connection d sql insert into t (id) values (1)", "close connection d"});
    }
    dbms({"sql insert into t (id) values (1)"});
}

TEST_F(OdbcSqlite, CatalogFunctionsAreStatements) {
    run("global column_name[3], none");
    dbms({"declare k cursor for catalog_function SQLColumns ::a ::b ::c ::d", "execute k using none, none, 't', '%'"});
    EXPECT_EQ(values_of("column_name"), "id,name");
    dbms({"declare k cursor for catalog_function SQLPrimaryKeys ::a ::b ::c", "execute k using none, none, 't'"});
    EXPECT_EQ(values_of("column_name"), "id");
    expect_codes({{"declare k cursor for catalog_function SQLTables ::a", 0},
                  {"execute k using none", DM_BIND_COUNT},
                  {"sql catalog_function SQLNothing", DM_NOTSUPPORTED}});
}

class OdbcPostgres : public DriverTest {
protected:
    OdbcPostgres() { dbms({"declare c connection " + postgres_login}); }
};

TEST_F(OdbcPostgres, EveryStatementRunsOnce) {
    dbms({"sql create table t (id serial, big bigint)", "sql insert into t (big) values (0) returning id"});
    EXPECT_EQ(values_of("id"), "1");
    dbms(
        {"declare add cursor for insert into t (big) values (::n) returning id", "execute add using 9007199254740993"});
    EXPECT_EQ(values_of("id"), "2");
    EXPECT_EQ(ask("select max(big) from t"), "9007199254740993");
    EXPECT_EQ(output_of("call note(dm_odb_preserves_cursor())"), "1");

    dbms({"declare two cursor for select 1 as id; select 'x' as name", "with cursor two set single_step",
          "execute two"});
    EXPECT_EQ(values_of("id") + values_of("name"), "1");
    dbms({"next two"});
    EXPECT_EQ(values_of("name"), "x");
}

TEST_F(OdbcPostgres, AProcedureGivesValuesBack) {
    run("global total = 5, word");
    dbms({"sql create function twice(n int) returns int as 'select 2 * n' language sql",
          "declare k cursor for ::answer = call twice(::n)", "execute k using answer, 21"});
    EXPECT_EQ(values_of("answer"), "42");
    EXPECT_EQ(dm_var_get_int(DmVariable::engine_return), 42);

    dbms({"sql create function grow(inout n int, out w varchar) as 'select n + 1, ''more''' language sql",
          "declare k cursor for call grow(::total inout, ::word out)", "with cursor k set execute_all",
          "execute k using total, word"});
    EXPECT_EQ(values_of("total") + values_of("word"), "6more");
}

TEST_F(OdbcPostgres, APasswordIsPassedWholeAndNeverShown) {
    dbms({"declare d connection " + postgres_login + ", conn_string='Fetch=7'"});
    constexpr int conn_string_row = 1;
    const std::string shown(text_view(dm_connection_find("d")->engine_options[conn_string_row]));
    EXPECT_THAT(shown, HasSubstr("Fetch=7"));
    EXPECT_THAT(shown, Not(HasSubstr("cret")));

    expect_codes(
        {{"declare e connection with datasource='postgres', user='tester', password='wrong1'", DM_LOGON_DENIED}});
    EXPECT_THAT(last_message(), HasSubstr("authentication"));
    EXPECT_THAT(last_message(), Not(HasSubstr("wrong1")));
}

TEST_F(OdbcPostgres, ACommitThatFailsAtTheDisconnectIsReported) {
    dbms({"sql create table t (id int unique deferrable initially deferred)", "sql insert into t values (1), (1)"});
    expect_codes({{"close connection c", DM_ABORTED}});
    EXPECT_EQ(dm_var_get_str(DmVariable::error_sqlstate), "23505");
    EXPECT_FALSE(dm_is_connection("c"));
}

// The server ends a transaction whose commit it refused itself. What the driver then does to end it on its side keeps
// the refusal as the caller's error, and the connection keeps each statement again at once, before any rollback of
// the caller's (which then undoes nothing), until the next transaction.
TEST_F(OdbcPostgres, ACommitRefusedUnderAutocommitIsReportedAndTheNextOneKeepsItsWork) {
    dbms({"sql create table t (id int unique deferrable initially deferred)", "autocommit on", "begin",
          "sql insert into t values (1), (1)"});
    EXPECT_NE(dm_dbms("commit"), 0);
    EXPECT_EQ(dm_var_get_str(DmVariable::error_sqlstate), "23505");
    const std::string kept = "select string_agg(cast(id as text), ',' order by id) from t";
    dbms({"sql insert into t values (2)", "declare other connection " + postgres_login});
    EXPECT_EQ(ask(kept, "with connection other"), "2");
    dbms({"connection c", "rollback", "begin", "sql insert into t values (3)", "commit"});
    EXPECT_EQ(ask(kept, "with connection other"), "2,3");
}

TEST_F(OdbcPostgres, TheServerGoesAwayBetweenFetches) {
    dbms({"declare d connection " + postgres_login + ", conn_string='UseDeclareFetch=1;Fetch=3'"});
    const std::string process = ask("select pg_backend_pid()", "with connection d");
    dbms({"with connection d declare k cursor for select id from generate_series(1, 100) id", "execute k"});
    ask("select pg_terminate_backend(" + process + ", 5000)");

    expect_codes({{"continue k", DM_FETCH}});
    EXPECT_THAT(last_message(), HasSubstr("Reported by engine odbc"));
    EXPECT_NE(dm_var_get_str(DmVariable::error_sqlstate), "00000");
    dm_dbms("close connection d");
    EXPECT_FALSE(dm_is_connection("d"));
    EXPECT_EQ(ask("select 7"), "7");
}

}  // namespace
}  // namespace kov::test
