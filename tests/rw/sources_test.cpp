#include "dm/odbc/driver.h"
#include "kpl/statement_hooks.h"
#include "runtime/scope_guard.h"
#include "rw/report_fixture.h"

namespace kov::test {
namespace {

std::string source_report(const std::string& detail) {
    return R"toml(
kpl = '''
vars counter = 0
proc next_row()
    counter = counter + 1
    if counter > 2
        return 3
    cname = "fn" ## counter
    return 0
'''
[[field]]
name = "cname"
line = 0
column = 0
length = 8
)toml" + row_area_report(R"toml(print = [{area = "row"}]
)toml") + detail;
}

constexpr const char* quoted_report = R"toml(
[[field]]
name = "city"
line = 0
column = 0
length = 8
[[box]]
type = "area"
name = "row"
line = 1
[[field]]
name = "who"
line = 2
column = 0
length = 8
[[report]]
name = "r"
parameters = ["who"]
[[report.format]]
[[report.format.detail]]
query = "select city from customers where cname = :+who"
print = [{area = "row"}]
)toml";

class SourcesTest : public ReportTest {
protected:
    SourcesTest() {
        sql({"sql create table customers (cname char(8), city char(8))",
             "sql insert into customers values ('Anna', 'Rome')", "sql insert into customers values ('Bernd', 'Oslo')",
             "sql insert into customers values ('O''Brien', 'Rome')"});
    }
};

// The same rows come from SQL through its own and the default cursor, a named cursor with USING, a received
// bundle and a function; a parameter with a quote reaches the query intact.
TEST_F(SourcesTest, EverySourceGivesItsRows) {
    struct Case {
        const char* detail;
        const char* output;
    };
    const Case cases[] = {
        {"query = \"select cname from customers where city = 'Rome' order by cname\"", "Anna\r\nO'Brien\r\n"},
        {"query = \"select cname from customers where city = 'Rome' order by cname\"\nuse_default_cursor = true",
         "Anna\r\nO'Brien\r\n"},
        {"source = \"cursor\"\nquery = \"rome_cursor 'Rome'\"", "Anna\r\nO'Brien\r\n"},
        {"source = \"receive\"\nquery = \"cname\"\ndetail_bundle = \"names\"", "Anna\r\nO'Brien\r\n"},
        {"source = \"function\"\nquery = \"next_row()\"", "fn1\r\nfn2\r\n"},
    };
    for (const Case& c : cases) {
        sql({"declare rome_cursor cursor for select cname from customers where city = ::town order by cname"});
        run("global n[2]\nn[1] = \"Anna\"\nn[2] = \"O'Brien\"\nsend bundle \"names\" data n");
        define_report("sources", source_report(c.detail));
        EXPECT_EQ(run_report("sources"), c.output) << c.detail;
    }
}

// What each SQL source asks of the database manager, as a run of its Detail over Rome's two customers sends it. An
// SQL cursor's name is taken afresh for each open one; a failed open keeps its number taken.
std::vector<std::string> statements;
DbiHook database = nullptr;
int recording(DbiRequest request, int number, void* data) {
    if (request == DbiRequest::run_dbms || request == DbiRequest::run_sql) {
        statements.push_back(std::string(request == DbiRequest::run_sql ? "sql " : "") + static_cast<char*>(data));
    }
    return database(request, number, data);
}

TEST_F(SourcesTest, EachSqlSourceSendsItsStatements) {
    sql({"declare rome_cursor cursor for select cname from customers where city = ::town order by cname"});
    const std::string rome = "select cname from customers where city = 'Rome' order by cname";
    const struct {
        std::string detail;
        int result;
        std::vector<std::string> statements;
    } cases[] = {
        {"query = \"" + rome + "\"",
         0,
         {"DECLARE _RWC_0000 CURSOR FOR " + rome, "with cursor _RWC_0000 execute", "WITH CURSOR _RWC_0000 CONTINUE",
          "WITH CURSOR _RWC_0000 CONTINUE", "CLOSE CURSOR _RWC_0000"}},
        {"query = \"select nothing from nowhere\"", -1, {"DECLARE _RWC_0000 CURSOR FOR select nothing from nowhere"}},
        {"query = \"" + rome + "\"",
         0,
         {"DECLARE _RWC_0001 CURSOR FOR " + rome, "with cursor _RWC_0001 execute", "WITH CURSOR _RWC_0001 CONTINUE",
          "WITH CURSOR _RWC_0001 CONTINUE", "CLOSE CURSOR _RWC_0001"}},
        {"query = \"" + rome + "\"\nuse_default_cursor = true", 0, {"sql " + rome, "CONTINUE", "CONTINUE"}},
        {"source = \"cursor\"\nquery = \"rome_cursor  'Rome'\"",
         0,
         {"WITH CURSOR rome_cursor  EXECUTE USING 'Rome'", "WITH CURSOR rome_cursor  CONTINUE",
          "WITH CURSOR rome_cursor  CONTINUE"}},
        // A cursor that was never declared is refused as its statement's prefix is read.
        {"source = \"cursor\"\nquery = \"no_cursor\"", -1, {}},
    };
    database = dbi_hook;
    const ScopedValue listening(dbi_hook, recording);
    for (const auto& c : cases) {
        define_report("sources", source_report(c.detail));
        statements.clear();
        run_report("sources", c.result);
        EXPECT_EQ(statements, c.statements) << c.detail;
    }
    EXPECT_THAT(sm_rw_error_message(), testing::HasSubstr("Message: Bad cursor."));
}

TEST_F(SourcesTest, AQuotedParameterReachesTheQueryIntact) {
    define_report("quoted", quoted_report);
    EXPECT_EQ(run_report("quoted(\"O'Brien\")"), "Rome\r\n");
}

// The SQL sources over ODBC: SQLite, and PostgreSQL on a server of the test's own.
class SourcesOverOdbc : public ReportTest, public testing::WithParamInterface<std::string> {
protected:
    SourcesOverOdbc() {
        dm_init(odbc_engine_name, odb_support, DM_DEFAULT_CASE, "");
        const std::string login = GetParam() == "Sqlite"
                                      ? "with datasource='sqlite'"
                                      : "with datasource='postgres', user='tester', password='se;cret'";
        sql({"engine odbc", "declare o connection " + login, "sql drop table if exists customers",
             "sql create table customers (cname char(8), city char(8))",
             "sql insert into customers values ('Anna', 'Rome')", "sql insert into customers values ('Bernd', 'Oslo')",
             "sql insert into customers values ('O''Brien', 'Rome')", "commit"});
    }
    ~SourcesOverOdbc() override { sql({"sql drop table customers", "commit", "close connection o"}); }
};

TEST_P(SourcesOverOdbc, SqlCursorsGiveTheRows) {
    const char* const details[] = {
        "query = \"select cname from customers where city = 'Rome' order by cname\"",
        "query = \"select cname from customers where city = 'Rome' order by cname\"\nuse_default_cursor = true",
        "source = \"cursor\"\nquery = \"rome_cursor 'Rome'\"",
    };
    for (const char* detail : details) {
        sql({"declare rome_cursor cursor for select cname from customers where city = ::town order by cname"});
        define_report("odbc_sources", source_report(detail));
        EXPECT_EQ(run_report("odbc_sources"), "Anna\r\nO'Brien\r\n") << GetParam() << ": " << detail;
        sql({"close cursor rome_cursor"});
    }
    define_report("quoted", quoted_report);
    EXPECT_EQ(run_report("quoted(\"O'Brien\")"), "Rome\r\n") << GetParam();
}

INSTANTIATE_TEST_SUITE_P(On, SourcesOverOdbc, testing::Values("Sqlite", "Postgres"),
                         [](const auto& row) { return row.param; });

}  // namespace
}  // namespace kov::test
