#include "dm/odbc/driver.h"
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
