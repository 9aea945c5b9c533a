// What must work alike on KDB, SQLite and PostgreSQL.
#include <optional>

#include <kov/dm_data.h>

#include "dm/connection.h"
#include "dm/odbc/connection.h"
#include "dm/odbc/driver.h"
#include "dm_drivers/driver_test.h"
#include "runtime/format.h"
#include "runtime/text.h"
#include "support/screens.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

class Databases : public DriverTest, public testing::WithParamInterface<std::string> {
protected:
    Databases() {
        if (is_kdb()) {
            dbms({"engine kdb", "declare s connection with database='@system'", "sql create database shop",
                  "close connection s"});
        }
        connect();
        dbms(
            {"sql create table t (id int, name " + std::string(is_kdb() ? "char(12)" : "varchar(12)") + ")", "commit"});
    }

    bool is_kdb() const { return GetParam() == "Kdb"; }

    void connect() {
        const std::string odbc_login = GetParam() == "Sqlite" ? sqlite_login : postgres_login;
        dbms({"declare c connection " + (is_kdb() ? "with database='shop'" : odbc_login)});
    }

    void insert_rows(int count) {
        for (int id = 1; id <= count; ++id) dbms({format_text("sql insert into t values (%d, 'n%d')", id, id)});
    }
};

INSTANTIATE_TEST_SUITE_P(On, Databases, testing::Values("Kdb", "Sqlite", "Postgres"),
                         [](const auto& row) { return row.param; });

TEST_P(Databases, AScriptChangesCommitsAndRollsBack) {
    EXPECT_EQ(output_of(R"kpl(
vars who = "O'Brien", i
dbms sql insert into t values (1, :+who)
dbms declare add cursor for insert into t values (::p1, ::p2)
for i = 2 while i <= 3
    dbms with cursor add execute using i, who
dbms commit
dbms sql delete from t where id > 1
call note(@dmrowcount)
dbms sql update t set id = 0 where id > 1
call note(@dmrowcount)
dbms rollback
dbms sql select id, name from t where name = :+who order by id desc
call note(@dmrowcount ## ' ' ## id[1] ## id[3] ## ' ' ## name[2])
)kpl"),
              "2 0 3 31 O'Brien");

    dbms({"sql delete from t where id = 1", "close connection c"});
    connect();
    EXPECT_EQ(ask("select count(*) from t"), "2");
}

TEST_P(Databases, RowsComeInPagesBothWays) {
    insert_rows(8);
    dbms({"declare k cursor for select id, name from t where id >= ::least order by id", "with cursor k store file"});
    const std::pair<const char*, const char*> steps[] = {
        {"execute k using 1", "n1,n2,n3"}, {"continue k", "n4,n5,n6"},        {"continue k", "n7,n8"},
        {"continue_top k", "n1,n2,n3"},    {"execute k using 2", "n2,n3,n4"}, {"continue_bottom k", "n6,n7,n8"},
        {"continue_up k", "n3,n4,n5"},     {"execute k using 9", ""},
    };
    for (const auto& [statement, page] : steps) {
        dbms({statement});
        EXPECT_EQ(values_of("name"), page) << statement;
    }
    EXPECT_EQ(dm_var_get_int(DmVariable::return_code), DM_NO_MORE_ROWS);
}

TEST_P(Databases, TargetsMayChangeBetweenPages) {
    insert_rows(9);
    run("global wide[4]");
    dbms({"start 2", "occur 2", "sql select id, name from t order by id"});
    EXPECT_EQ(values_of("id"), ",2,3");
    dbms({"occur", "alias wide, nowhere", "continue"});
    EXPECT_EQ(values_of("wide"), "4,5,6,7");
    dbms({"alias nowhere, name", "continue"});
    EXPECT_EQ(values_of("name"), "n8,n9");
}

TEST_P(Databases, BoundValuesReadBackEqual) {
    open_screen(R"(
        field = [
            {name = "stamp", line = 0, length = 19, null_text = "none", date_format = "n%0d.%0m.%4y %0h:%0M:%0s"},
            {name = "amount", line = 1, length = 12, null_text = "none"},
            {name = "label", line = 2, length = 12, null_text = "none"},
        ])");
    dbms({is_kdb() ? "sql create table v (id int, stamp datetime, amount double, label char(12))"
                   : "sql create table v (id int, stamp timestamp, amount double precision, label varchar(12))",
          "declare add cursor for insert into v values (::a, ::b, ::c, ::d)"});
    const char* const names[] = {"stamp", "amount", "label"};
    const std::vector<std::string> rows[] = {{"31.12.1999 23:59:58", "-1234.5", "O'Brien"}, {"none", "none", "none"}};
    for (const auto& row : rows) {
        for (const char* const insert : {"execute add using 1, stamp, amount, label",
                                         "sql insert into v values (1, :+stamp, :+amount, :+label)"}) {
            for (size_t i = 0; i < row.size(); ++i) sm_n_putfield(names[i], row[i].c_str());
            dbms({"sql delete from v", insert});
            EXPECT_EQ(ask("select count(label) from v"), row[0] == "none" ? "0" : "1");
            sm_n_putfield("stamp", "01.01.2001 01:01:01");
            sm_n_putfield("label", "stale");
            dbms({"sql select * from v"});
            for (size_t i = 0; i < row.size(); ++i) EXPECT_EQ(sm_n_fptr(names[i]), row[i]) << insert;
        }
    }
    dbms({"sql update v set label = ''"});
    EXPECT_EQ(ask("select label from v"), " ");
}

// Fields without a null edit that hold nothing: a date field gives no date, and a text or a number field bound to a
// number column gives no number where the data source says that it takes numbers, written and compared alike.
TEST_P(Databases, EmptyFieldsWithoutANullEditGiveNoDateAndNoNumber) {
    open_screen(R"(
        field = [
            {name = "day", line = 0, length = 10, date_format = "n%0d.%0m.%4y"},
            {name = "typed", line = 1, length = 6},
            {name = "count", line = 2, length = 6, c_type = "FT_INT"},
        ])");
    dbms({is_kdb() ? "sql create table w (id int, day datetime, typed int, counted int, label char(6))"
                   : "sql create table w (id int, day date, typed int, counted int, label char(6))",
          "declare add cursor for insert into w values (::a, ::b, ::c, ::d, ::e)",
          "execute add using 1, day, typed, count, typed",
          "declare find cursor for select id from w where (w.typed = ::f or typed is NULL) and day is NULL",
          "execute find using typed"});
    EXPECT_EQ(values_of("id"), "1");
    EXPECT_EQ(ask("select count(*) from w where day is NULL"), "1");
    // The number columns are given none, where the source describes them as numbers (PostgreSQL) and where it
    // describes every parameter as a text (SQLite); KDB reads the empty texts as 0. The text column keeps its text.
    const char* const without_numbers = is_kdb() ? "0" : "1";
    EXPECT_EQ(ask("select count(*) from w where typed is NULL and counted is NULL"), without_numbers);
    EXPECT_EQ(ask("select count(*) from w where label = ''"), "1");
    dbms({"sql update w set typed = 4, counted = 5",
          "declare put cursor for update w set counted = ::g, label = ::h where id = ::i and 1 = 1",
          "execute put using typed, typed, 1", "declare more cursor for insert into w (counted, id) values (::j, 7)",
          "execute more using count"});
    EXPECT_EQ(ask("select count(*) from w where counted is NULL and label = ''"), without_numbers);
    EXPECT_EQ(ask("select count(*) from w where id = 7 and counted is NULL"), without_numbers);
    dbms({"sql delete from w where id = 7"});

    // Blanks are no date either; a column that must hold a date refuses the field that holds none, and keeps nothing.
    sm_n_putfield("day", "   ");
    dbms({"execute add using 2, day, typed, count, typed"});
    EXPECT_EQ(ask("select count(*) from w where day is NULL"), "2");
    dbms({is_kdb() ? "sql create table m (id int, day datetime not null)"
                   : "sql create table m (id int, day date not null)",
          "declare put cursor for insert into m values (::f, ::g)"});
    EXPECT_NE(code_of("execute put using 1, day"), 0);
    EXPECT_EQ(ask("select count(*) from m"), "0");
}

// A value whose subscript calls the application, which closes the cursor: the statement is not run, and the closed
// cursor is not asked of the driver.
TEST_P(Databases, ACursorClosedWhileItsValuesAreTakenRunsNothing) {
    install_kpl_functions({kpl_function(
        "closed_now()", +[] { return dm_dbms_noexp("close cursor add") == 0 ? 1 : 0; })});
    dbms({"declare add cursor for insert into t values (::a, ::b)"});
    EXPECT_EQ(code_of("with cursor add execute using 1, name[closed_now()]"), DM_NO_CURSOR);
    EXPECT_EQ(ask("select count(*) from t"), "0");
}

// The data sources reached through ODBC.
class OdbcDatabases : public Databases {};

INSTANTIATE_TEST_SUITE_P(On, OdbcDatabases, testing::Values("Sqlite", "Postgres"),
                         [](const auto& row) { return row.param; });

// A field that holds nothing gives no number also where a statement writes several rows of values, writes what a query
// selects, or names its table with the schema: SQLite's "main", or a database attached beside it, whose table of the
// same name has other columns.
TEST_P(OdbcDatabases, AnEmptyTextWrittenIntoANumberColumnIsNoNumberInEveryFormOfInsert) {
    open_screen(R"(field = [{name = "typed", line = 1, length = 6}])");
    const bool is_sqlite = GetParam() == "Sqlite";
    // A database in memory, which colons would name to the database manager's expansion.
    EXPECT_EQ(dm_dbms_noexp(is_sqlite ? "sql attach database ':memory:' as archive" : "sql create schema archive"), 0);
    dbms({"sql create table w (id int, counted int, label varchar(6))",
          "sql create table archive.w (id int, label int, counted varchar(6))",
          "declare rows cursor for insert into w (id, counted, label) values (1, ::a, ::b), (::c, ::d, ::e)",
          "execute rows using typed, typed, 2, typed, typed",
          "declare copy cursor for insert into w (label, counted, id) select ::f, ::g, id + 2 from w",
          "execute copy using typed, typed",
          "declare named cursor for insert into " + std::string(is_sqlite ? "main" : "public") +
              ".w values (5, ::h, ::i)",
          "execute named using typed, typed",
          "declare other cursor for insert into archive.w (id, counted) values (6, ::j)", "execute other using typed"});
    EXPECT_EQ(ask("select count(*) from w where counted is NULL and label = ''"), "5");
    EXPECT_EQ(ask("select count(*) from archive.w where id = 6 and counted = ''"), "1");

    // A generated column takes no value: in SQLite a row of values that names no columns passes it by.
    dbms({"sql create table g (id int, twice int generated always as (id * 2)" +
              std::string(is_sqlite ? "" : " stored") + ", label varchar(6))",
          "declare generated cursor for insert into g values (7, " + std::string(is_sqlite ? "" : "default, ") + "::k)",
          "execute generated using typed"});
    EXPECT_EQ(ask("select count(*) from g where twice = 14 and label = ''"), "1");
}

// A table whose quoted name holds a dot is asked for by its whole name, with its schema where one names it, and a
// quote doubled inside the name as the one it stands for: its key that deletes the rows naming a row is found.
TEST_P(OdbcDatabases, AQuotedTableNameThatHoldsADotIsDescribedByItsWholeName) {
    dbms({"sql create table p (x int not null primary key)",
          "sql create table \"odd.c\" (x int references p (x) on delete cascade)",
          "sql create table \"say\"\"s.c\" (x int references p (x) on delete cascade)", "commit"});
    const ForeignKeyColumn columns[] = {{"x", "x"}};
    std::vector<std::string> names = {"\"odd.c\"", "\"say\"\"s.c\""};
    if (GetParam() == "Postgres") names.push_back("public.\"odd.c\"");
    for (const std::string& name : names)
        EXPECT_EQ(dm_odb_key_rule(ReferredRowChange::deleted, name, "p", columns), KeyRule::cascade) << name;
}

// A statement prepared once is run in many transactions, between which another program may change the columns of
// its table: from the next transaction on, it writes and reads them as they now are. A number column that became a
// text column keeps the empty text and the word written into it, and a text column that became a date column gives
// dates.
TEST_P(OdbcDatabases, APreparedStatementTakesAnotherProgramsColumnChangesFromTheNextTransactionOn) {
    // Room for more rows than the query finds, so that its result ends: an open one would hold SQLite's file.
    open_screen(R"(
        field = [
            {name = "typed", line = 0, length = 6},
            {name = "day", line = 1, length = 10, date_format = "n%0d.%0m.%4y", elements = 3},
        ])");
    const bool is_sqlite = GetParam() == "Sqlite";
    dbms({"sql create table w (id int, label int, day varchar(10))", "sql insert into w values (0, 1, '2024-05-06')",
          "commit", "declare add cursor for insert into w (id, label) values (::a, ::b)",
          "declare get cursor for select day from w where id = ::c", "execute add using 1, typed",
          "execute get using 0"});
    EXPECT_EQ(ask("select count(*) from w where label is NULL"), "1");
    dbms({"commit"});

    // SQLite changes a column's type by making the table anew.
    const std::vector<std::string> change =
        is_sqlite ? std::vector<std::string>{"sql create table v (id int, label text, day date)",
                                             "sql insert into v select * from w", "sql drop table w",
                                             "sql alter table v rename to w"}
                  : std::vector<std::string>{"sql alter table w alter column label type text",
                                             "sql alter table w alter column day type date using cast(day as date)"};
    dbms({"declare d connection " + std::string(is_sqlite ? sqlite_login : postgres_login), "connection d"});
    for (const std::string& statement : change) dbms({statement});
    dbms({"commit", "close connection d", "connection c"});

    sm_n_putfield("day", "");
    dbms({"execute add using 2, typed", "execute add using 3, 'one'", "execute get using 0"});
    EXPECT_EQ(values_of("day"), "06.05.2024");
    dbms({"commit"});
    EXPECT_EQ(ask("select count(*) from w where label = '' or label = 'one'"), "2");
}

// Two keys of one table refer to one other table, by two columns and by one. A change of the row they name is seen to
// by the key on exactly the columns asked about, by that key's own rule, whether the keys have names or not; columns
// of both name no key.
TEST_P(OdbcDatabases, TwoKeysToOneTableAreToldApart) {
    using Change = ReferredRowChange;
    const std::vector<ForeignKeyColumn> by_ab{{"x", "a"}, {"y", "b"}}, by_z{{"z", "c"}}, mixed{{"x", "a"}, {"z", "c"}},
        unreferred{{"x", ""}, {"y", ""}};
    dbms({"sql create table parent (a int, b int, c int, primary key (a, b), unique (c))"});
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named" : "unnamed");
        const std::string child = named ? "named_child" : "child";
        dbms({"sql create table " + child + " (x int, y int, z int, " + (named ? "constraint by_ab " : "") +
                  "foreign key (x, y) references parent (a, b) on delete cascade, " +
                  (named ? "constraint by_z " : "") + "foreign key (z) references parent (c) on update set null)",
              "commit"});
        const auto rule = [&](Change change, std::span<const ForeignKeyColumn> columns) {
            return dm_odb_key_rule(change, child, "parent", columns);
        };
        EXPECT_EQ(rule(Change::deleted, by_ab), KeyRule::cascade);
        EXPECT_EQ(rule(Change::deleted, unreferred), KeyRule::cascade);
        EXPECT_EQ(rule(Change::key_changed, by_ab), KeyRule::none);
        EXPECT_EQ(rule(Change::deleted, by_z), KeyRule::none);
        EXPECT_EQ(rule(Change::key_changed, by_z), KeyRule::set_null);
        for (const Change change : {Change::deleted, Change::key_changed})
            EXPECT_EQ(rule(change, mixed), KeyRule::none);
    }
}

// The table that a key refers to is told by its whole name, which may hold dots and quotes written twice, and by its
// schema where the source names one (SQLite names none): a table of that name in another schema is another.
TEST_P(OdbcDatabases, TheTableAKeyRefersToIsToldByItsWholeNameAndSchema) {
    const bool is_sqlite = GetParam() == "Sqlite";
    // SQLite's key refers to a table of its own schema.
    const std::string schema = is_sqlite ? "main" : "\"the.shop\"";
    const std::string child = schema + ".\"odd \"\"x.y\"\" child\"", parent = schema + ".\"odd.parent\"";
    if (!is_sqlite) dbms({"sql create schema " + schema});
    dbms({"sql create table " + parent + " (id int primary key)",
          "sql create table " + child + " (pid int references " + (is_sqlite ? "\"odd.parent\"" : parent) +
              " (id) on delete cascade)",
          "commit"});
    const std::vector<ForeignKeyColumn> pid{{"pid", "id"}};
    const auto rule = [&](std::string_view referred) {
        return dm_odb_key_rule(ReferredRowChange::deleted, child, referred, pid);
    };
    EXPECT_EQ(rule(parent), KeyRule::cascade);
    EXPECT_EQ(rule("\"odd.parent\""), KeyRule::cascade);
    EXPECT_EQ(rule("\"odd\".\"parent\""), KeyRule::none);
    EXPECT_EQ(rule("elsewhere.\"odd.parent\""), is_sqlite ? KeyRule::cascade : KeyRule::none);
}

// A key may write the table it refers to in another case than the table was made in; unquoted, it is the same table.
TEST_P(OdbcDatabases, AKeyRefersToAnUnquotedTableWrittenInAnyCase) {
    dbms({"sql create table Mixed (k int primary key)",
          "sql create table below_mixed (k int references MIXED (k) on delete cascade)", "commit"});
    const std::vector<ForeignKeyColumn> k{{"k", "k"}};
    for (const char* referred : {"mixed", "Mixed", "MIXED"})
        EXPECT_EQ(dm_odb_key_rule(ReferredRowChange::deleted, "below_mixed", referred, k), KeyRule::cascade)
            << referred;
}

// The default that a key gives a column where it sets the column's default is read as the value that the database
// gives: a number, a text (without its quotes, a doubled quote as one, PostgreSQL's cast left out; also one that holds
// blanks, or reads as NULL or as an expression), none for NULL and where the column has no default. One that is an
// expression or a function's result is not known (a text tested is one), nor is a column that the table does not
// have.
TEST_P(OdbcDatabases, AColumnsDefaultIsKnownWhereItIsAPlainValue) {
    dbms(
        {"sql create table d (n int default 2, m int default -7, r real default 1.5, t varchar(8) default 'it''s', "
         "c char(3) default 'P1', z int default null, w int, e int default (1 + 1), "
         "f timestamp default current_timestamp, b varchar(8) default 'a b', s varchar(8) default 'NULL', "
         "g varchar(8) default '(1 + 1)', q varchar(8) default ' ''q'' ', v boolean default ('x' is not null))",
         "commit"});
    const struct {
        const char* column;
        std::optional<std::string> value;
    } cases[] = {{"n", "2"},          {"m", "-7"},         {"r", "1.5"},   {"t", "it's"},
                 {"c", "P1"},         {"z", ""},           {"w", ""},      {"e", std::nullopt},
                 {"f", std::nullopt}, {"x", std::nullopt}, {"N", "2"},     {"b", "a b"},
                 {"s", "NULL"},       {"g", "(1 + 1)"},    {"q", " 'q' "}, {"v", std::nullopt}};
    for (const auto& [column, value] : cases) EXPECT_EQ(dm_odb_column_default("d", column), value) << column;
}

// PostgreSQL keeps apart tables whose names differ in case, where they are quoted, and tables of one name in two
// schemas. A key is told by the table it belongs to and the table it refers to, and is not mixed with the keys of
// those others.
class PostgresDatabases : public Databases {};

INSTANTIATE_TEST_SUITE_P(On, PostgresDatabases, testing::Values("Postgres"), [](const auto& row) { return row.param; });

TEST_P(PostgresDatabases, AKeyIsToldFromThoseOfTablesNamedAlikeInAnotherCaseOrSchema) {
    dbms({"sql create table keyed (k int primary key)", "sql create table \"Keyed\" (k int primary key)",
          "sql create schema other", "sql create table below (k int references keyed (k) on delete cascade)",
          "sql create table other.below (k int references public.keyed (k))",
          "sql create table cased (k int references \"Keyed\" (k) on delete cascade)", "commit"});
    const std::vector<ForeignKeyColumn> k{{"k", "k"}};
    const auto rule = [&](std::string_view table, std::string_view referred) {
        return dm_odb_key_rule(ReferredRowChange::deleted, table, referred, k);
    };
    EXPECT_EQ(rule("below", "keyed"), KeyRule::cascade);
    EXPECT_EQ(rule("other.below", "keyed"), KeyRule::none);
    EXPECT_EQ(rule("cased", "\"Keyed\""), KeyRule::cascade);
    EXPECT_EQ(rule("cased", "keyed"), KeyRule::none);
    EXPECT_EQ(rule("cased", "\"KEYED\""), KeyRule::none);
}

// PostgreSQL writes a text default with a cast to its type, and maybe a collation, which leave the value as it is; a
// value cast and then tested or moved to a time zone is an expression.
TEST_P(PostgresDatabases, AColumnsDefaultCastToItsTypeIsKnown) {
    // The database manager's statements take "::" for a colon: the casts are written out.
    dbms(
        {"sql create table d (w text default (cast('x' as text) collate \"C\"), u varchar(5) default "
         "cast('x' as varchar(5)), v boolean default (cast('x' as text) is not null), "
         "n boolean default (cast(null as text) is null), "
         "t timestamp default (cast('2020-01-01 10:00' as timestamp) at time zone 'UTC'))",
         "commit"});
    const struct {
        const char* column;
        std::optional<std::string> value;
    } cases[] = {{"w", "x"}, {"u", "x"}, {"v", std::nullopt}, {"n", std::nullopt}, {"t", std::nullopt}};
    for (const auto& [column, value] : cases) EXPECT_EQ(dm_odb_column_default("d", column), value) << column;
}

// Columns whose quoted names differ in case only are two. A key is told by the column it names, written quoted or not,
// and answers by its own rule, not by that of the other column's key.
TEST_P(PostgresDatabases, AKeyIsToldFromThatOfAColumnNamedAlikeInAnotherCase) {
    dbms({"sql create table keyed (k int primary key)",
          "sql create table below (\"K\" int references keyed (k) on update set null, "
          "k int references keyed (k) on update cascade)",
          "commit"});
    const auto rule = [](const char* column) {
        const std::vector<ForeignKeyColumn> columns{{column, "k"}};
        return dm_odb_key_rule(ReferredRowChange::key_changed, "below", "keyed", columns);
    };
    EXPECT_EQ(rule("k"), KeyRule::cascade);
    EXPECT_EQ(rule("K"), KeyRule::cascade);
    EXPECT_EQ(rule("\"k\""), KeyRule::cascade);
    EXPECT_EQ(rule("\"K\""), KeyRule::set_null);
}

// PostgreSQL's driver has the server describe a statement's parameters before it runs it, and the client library takes
// that description no longer than for 7,498 of them: a statement of more markers is refused before it is sent, saying
// so, and the connection goes on, in a transaction too. Before, the connection was lost; past 32,767 markers the driver
// wrote past its memory.
TEST_P(PostgresDatabases, AStatementOfMoreMarkersThanTheDriverTakesIsRefusedAndTheConnectionGoesOn) {
    insert_rows(3);
    dbms({"commit"});
    constexpr int most = 7498;
    // The rows of the ids 1 to 4, asked for by as many markers, in turn.
    const auto counted = [](int markers) {
        std::string declared = "declare k cursor for select count(*) as answer from t where id in (";
        std::string executed = "with cursor k execute using ";
        for (int i = 1; i <= markers; ++i) {
            declared += format_text(i > 1 ? ", ::v%d" : "::v%d", i);
            executed += format_text(i > 1 ? ", %d" : "%d", 1 + i % 4);
        }
        sm_n_putfield("answer", "");
        return code_of(declared + ")") == 0 ? code_of(executed) : dm_var_get_int(DmVariable::return_code);
    };
    EXPECT_EQ(counted(most), 0) << last_message();
    EXPECT_EQ(values_of("answer"), "3");
    dbms({"sql insert into t values (4, 'n4')"});
    for (const int markers : {most + 1, 40000}) {
        EXPECT_EQ(counted(markers), DM_PARSE_ERROR) << markers;
        EXPECT_THAT(dm_var_get_str(DmVariable::engine_error_text),
                    HasSubstr(format_text("has %d bind markers: the data source takes at most 7498", markers)));
    }
    EXPECT_EQ(counted(4), 0) << last_message();
    EXPECT_EQ(values_of("answer"), "4");
    dbms({"rollback"});
    EXPECT_EQ(ask("select count(*) from t"), "3");
}

// A table of another schema than the current one, that its name reaches through the search path, is described by its
// own keys: the first table of that name on the path.
TEST_P(PostgresDatabases, ATableThatTheSearchPathReachesIsDescribed) {
    dbms({"sql create table keyed (k int primary key)", "sql create schema other", "sql create schema later",
          "sql create table other.namesake (k int references public.keyed (k) on delete cascade)",
          "sql create table later.namesake (k int references public.keyed (k))",
          "sql create table later.alone (k int references public.keyed (k) on delete cascade)",
          "sql set search_path = public, other, later", "commit"});
    const std::vector<ForeignKeyColumn> k{{"k", "k"}};
    const auto rule = [&](std::string_view table) {
        return dm_odb_key_rule(ReferredRowChange::deleted, table, "keyed", k);
    };
    EXPECT_EQ(rule("namesake"), KeyRule::cascade);
    EXPECT_EQ(rule("alone"), KeyRule::cascade);
    EXPECT_EQ(rule("\"alone\""), KeyRule::cascade);
    EXPECT_EQ(rule("later.namesake"), KeyRule::none);
    EXPECT_EQ(rule("missing"), KeyRule::none);
    // A referred table named without its schema is the one that the name reaches, not one of its name further on.
    dbms({"sql create table later.keyed (k int primary key)",
          "sql create table later.below_later (k int references later.keyed (k) on delete cascade)", "commit"});
    const auto rule_from = [&](std::string_view referred) {
        return dm_odb_key_rule(ReferredRowChange::deleted, "below_later", referred, k);
    };
    EXPECT_EQ(rule_from("keyed"), KeyRule::none);
    EXPECT_EQ(rule_from("later.keyed"), KeyRule::cascade);
}

// Of the stores here, only PostgreSQL keeps exact decimal numbers: SQLite describes a decimal column as a text one and
// keeps its values as doubles.
class DecimalDatabases : public Databases {};

INSTANTIATE_TEST_SUITE_P(On, DecimalDatabases, testing::Values("Postgres"), [](const auto& row) { return row.param; });

// A decimal number keeps every digit where it lands as text, written as a double would be, and as an amount. A whole
// number field rounds it as it rounds the same double, and keeps every digit of one longer than a double holds. A
// field that formats numbers as floating ones takes the double it is nearest to. One whose whole digits are more than
// a double holds comes as an infinity, as a double would.
TEST_P(DecimalDatabases, ADecimalKeepsEveryDigitWhereItLandsAsText) {
    open_screen(R"(
        field = [
            {name = "words", line = 0, length = 24, elements = 3},
            {name = "whole", line = 1, length = 24, elements = 3, c_type = "FT_INT"},
            {name = "price", line = 2, length = 30, elements = 3, amount_format = "$"},
            {name = "real", line = 3, length = 24, elements = 3, c_type = "FT_DOUBLE"},
            {name = "real_twin", line = 4, length = 24, elements = 3, c_type = "FT_DOUBLE"},
            {name = "whole_twin", line = 5, length = 24, elements = 3, c_type = "FT_INT"},
            {name = "wide_whole", line = 6, length = 24, elements = 3, c_type = "FT_INT"},
        ])");
    run("global long_words[3](255)");
    dbms({"sql create table m (id int, amount decimal(20, 2), twin double precision, wide numeric)",
          "sql insert into m values (1, 1234567890123456.78, 1234567890123456.78, 1e200)",
          "sql insert into m values (2, -0.50, -0.5, -1e400)",
          "sql insert into m values (3, 12.00, 12, 12345678901234567890.5)", "alias words, whole, price, real",
          "sql select amount, amount, amount, amount from m order by id", "alias real_twin, whole_twin",
          "sql select twin, twin from m order by id", "alias long_words, wide_whole",
          "sql select wide, wide from m order by id", "alias"});
    EXPECT_EQ(values_of("words"), "1234567890123456.78,-0.5,12");
    EXPECT_EQ(values_of("whole"), "1234567890123457,-0,12");
    EXPECT_EQ(values_of("whole"), values_of("whole_twin"));
    EXPECT_EQ(std::string(sm_i_fptr("price", 1)) + " " + sm_i_fptr("price", 2) + " " + sm_i_fptr("price", 3),
              "$1,234,567,890,123,456.78 -$0.50 $12.00");
    EXPECT_EQ(values_of("real"), values_of("real_twin"));
    EXPECT_EQ(values_of("long_words"), "1" + std::string(200, '0') + ",-inf,12345678901234567890.5");
    EXPECT_STREQ(sm_i_fptr("wide_whole", 3), "12345678901234567891");
}

// Up to the largest whole number that a double holds exactly, a whole number field rounds a decimal's half as it
// rounds the same double's, also where the whole part has sixteen digits; beyond it the decimal keeps its digits.
TEST_P(DecimalDatabases, AWholeNumberFieldRoundsADecimalAsTheSameDoubleWhileADoubleHoldsItsWholePart) {
    open_screen(R"(
        field = [
            {name = "whole", line = 0, length = 24, elements = 4, c_type = "FT_INT"},
            {name = "whole_twin", line = 1, length = 24, elements = 4, c_type = "FT_INT"},
        ])");
    dbms({"sql create table h (id int, amount numeric(20, 1), twin double precision)",
          "sql insert into h values (1, 2.5, 2.5)",
          "sql insert into h values (2, 1234567890123456.5, 1234567890123456.5)",
          "sql insert into h values (3, 9007199254740992.5, 9007199254740992.5)",
          "sql insert into h values (4, 9007199254740993.4, 9007199254740993.4)", "alias whole, whole_twin",
          "sql select amount, twin from h order by id", "alias"});
    EXPECT_EQ(values_of("whole_twin"), "2,1234567890123456,9007199254740992,9007199254740994");
    EXPECT_EQ(values_of("whole"), "2,1234567890123456,9007199254740992,9007199254740993");
}

// Of the stores here, only PostgreSQL has schemas and column names that differ only by case.
class SchemaDatabases : public Databases {};

INSTANTIATE_TEST_SUITE_P(On, SchemaDatabases, testing::Values("Postgres"), [](const auto& row) { return row.param; });

// The column that a marker writes is the statement's own table's, never one of that name in a table of the same name
// in another schema, nor one whose name differs only by case: a text column keeps the empty text written into it.
TEST_P(SchemaDatabases, AnEmptyTextKeepsATextColumnThatAnotherTableOrCaseNamesAlike) {
    open_screen(R"(field = [{name = "typed", line = 1, length = 6}])");
    dbms({"sql create schema archive", "sql create table archive.w (id int, \"LABEL\" int, label text, note text)",
          "sql create table w (id int, label int, note int)",
          "declare add cursor for insert into archive.w values (::a, 0, ::b, ::c)", "execute add using 1, typed, typed",
          "declare put cursor for update archive.w set note = ::d where id = ::e", "execute put using typed, 1",
          "declare more cursor for insert into \"archive\".w (id, label) values (::f, ::g)",
          "execute more using 2, typed"});
    EXPECT_EQ(ask("select count(*) from archive.w where label = '' and note = ''"), "1");
    EXPECT_EQ(ask("select count(*) from archive.w where id = 2 and label = ''"), "1");
}

// PostgreSQL describes a text column's marker as any text, so an empty text written into one asks for the table's
// columns. They are asked once while the transaction holds the table, and again once a statement of the connection may
// have changed it, or the transaction has ended and another program may have: a number column that became a text column
// keeps the empty text written into it.
TEST_P(SchemaDatabases, TheWrittenTablesColumnsAreAskedOnceUntilTheyMayHaveChanged) {
    open_screen(R"(field = [{name = "typed", line = 1, length = 6}])");
    const auto questions = [] { return odbc::data_of(dm_connection_find("c"))->columns.questions(); };
    const int before = questions();
    dbms({"sql create table w (id int, label text, a int, b int, c int)", "commit",
          "declare add cursor for insert into w (id, label) values (1, ::a)", "execute add using typed",
          "declare put cursor for update w set label = ::b where id = ::c", "execute put using typed, 1",
          "execute put using typed, 2"});
    EXPECT_EQ(questions(), before + 1);

    dbms({"sql alter table w alter column a type text", "declare put cursor for insert into w (id, a) values (2, ::d)",
          "execute put using typed", "commit"});
    dbms({"declare d connection " + postgres_login, "connection d", "sql alter table w alter column b type text",
          "commit", "close connection d", "connection c",
          "declare put cursor for insert into w (id, b) values (3, ::e)", "execute put using typed"});
    EXPECT_EQ(questions(), before + 3);
    EXPECT_EQ(ask("select count(*) from w where a = '' or b = ''"), "2");

    // With autocommit on, another program may change the table between any two statements.
    dbms({"autocommit on", "declare put cursor for insert into w (id, label, c) values (4, ::f, ::g)",
          "execute put using typed, 5", "declare d connection " + postgres_login, "connection d",
          "sql alter table w alter column c type text", "commit", "close connection d", "connection c",
          "declare put cursor for insert into w (id, c) values (5, ::h)", "execute put using typed"});
    EXPECT_EQ(ask("select count(*) from w where c = ''"), "1");
}

TEST_P(Databases, BytesReadBackEqual) {
    if (is_kdb()) return expect_codes({{"binary picture", DM_NOTSUPPORTED}, {"begin", DM_NOTSUPPORTED}});
    std::string bytes(70'000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i % 251);
    dbms({"binary picture(80000), copy[2](80000)",
          "sql create table b (data " + std::string(GetParam() == "Sqlite" ? "blob)" : "bytea)"),
          "declare add cursor for insert into b values (::data)"});
    bytes.copy(static_cast<char*>(dm_bin_create_occur("picture", 1)), bytes.size());
    for (const unsigned length : {70'000u, 3u}) {
        dm_bin_set_dlength("picture", 1, length);
        dbms({"execute add using picture"});
    }
    dbms({"alias copy", "sql select data from b order by length(data)"});
    for (const auto& [occurrence, length] : {std::pair(1, 3u), std::pair(2, 70'000u)}) {
        ASSERT_EQ(dm_bin_get_dlength("copy", occurrence), length);
        EXPECT_TRUE(bytes.starts_with({static_cast<char*>(dm_bin_get_occur("copy", occurrence)), length}));
    }
}

TEST_P(Databases, AQueryIsWrittenToAFile) {
    insert_rows(2);
    dbms({"format '%4', '%6'", "catquery to file rows.txt separator '|'", "sql select id, name from t order by id",
          "catquery"});
    const std::string text = replace_all(read_file("rows.txt").value(), "\r", "");
    EXPECT_THAT(split_lines(text), ElementsAre("id  |name  ", HasSubstr("----"), HasSubstr("|n1"), HasSubstr("|n2")));
}

TEST_P(Databases, ABadStatementIsReportedAndWorkGoesOn) {
    insert_rows(1);
    expect_codes({{"sql delete from absent", DM_ABORTED}});
    EXPECT_THAT(last_message(), HasSubstr("Reported by engine"));
    EXPECT_NE(dm_var_get_str(DmVariable::engine_error_text), "");
    EXPECT_EQ(dm_dbms("sql select nonsense from t"), -1);
    EXPECT_EQ(ask("select count(*) from t"), "1");
}

TEST_P(Databases, APooledConnectionHasEndedItsTransaction) {
    dm_set_conn_pool_size(1);
    insert_rows(1);
    const void* const before = dm_connection_find("c")->driver_data;
    dbms({"close connection c"});
    connect();
    EXPECT_EQ(dm_connection_find("c")->driver_data, before);
    dbms({"rollback"});
    EXPECT_EQ(ask("select count(*) from t"), "1");
}

TEST_F(DriverTest, PrefixesSwitchBetweenEngines) {
    dbms({"declare far connection " + sqlite_login, "sql create table t (name varchar(9))",
          "sql insert into t values ('far')", "with engine kdb declare s connection with database='@system'",
          "with connection s sql create database shop", "with connection s commit",
          "with engine kdb declare near connection with database='shop'",
          "with connection near sql create table t (name char(9))",
          "with connection near sql insert into t values ('near')"});
    EXPECT_EQ(ask("select name from t", "with connection near"), "near");
    EXPECT_EQ(ask("select name from t"), "far");
    expect_codes({{"with engine kdb declare x connection with database='absent'", DM_LOGON_DENIED},
                  {"with engine kdb declare x connection with user='me'", DM_BAD_ARGS}});
}

// A KDB database that another connection holds opens for reading only: the connecting statement succeeds and says so
// in the database's words, in the engine's warning and in the variables that WARN names.
TEST_F(DriverTest, AKdbDatabaseHeldElsewhereSaysAtOpeningThatItOnlyReads) {
    run("global code, text");
    dbms({"engine kdb", "declare s connection with database='@system'", "sql create database shop",
          "close connection s", "declare c connection with database='shop'", "sql create table t (a int)", "commit",
          "warn code text", "declare r connection with database='shop'"});
    const std::string words =
        "The database is open for reading only, since another program has it open or its folder cannot be written.";
    EXPECT_EQ(std::string(sm_i_fptr("@dmengwarncode", 1)) + " " + sm_i_fptr("@dmengwarnmsg", 1), "39 " + words);
    EXPECT_EQ(std::string(sm_i_fptr("code", 1)) + " " + sm_i_fptr("text", 1), "39 " + words);
    EXPECT_EQ(dm_dbms("with connection r sql delete from t"), -1);
    EXPECT_EQ(std::string(sm_i_fptr("@dmengerrcode", 1)), "39");
}

}  // namespace
}  // namespace kov::test
