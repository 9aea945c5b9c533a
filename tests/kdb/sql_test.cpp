#include "kdb/fixture.h"

namespace kov::test {
namespace {

class KdbSql : public KdbTest {
protected:
    void SetUp() override {
        KdbTest::SetUp();
        given({
            "create table t (a int, b char(4))",
            "insert into t values (2, 'ab')",
            "insert into t values (1, 'a%b')",
            "insert into t values (2, 'AB')",
            "insert into t values (null, null)",
            "create table u (a int, c int)",
            "insert into u values (9, 2)",
            "insert into u values (8, null)",
            "insert into u values (7, 2)",
            "create table one (x int)",
            "insert into one values (1)",
            "create table none (x int)",
        });
    }

    void expect_error(kdb_code code, std::initializer_list<std::string> statements) {
        for (const std::string& sql : statements) EXPECT_EQ(db.run(sql), kdb_failure(code)) << sql;
    }
};

TEST_F(KdbSql, ReadsTokens) {
    const std::string name(32, 'n');
    expect({
        {"SELECT Count ( * ) FROM T", "4"},
        {"select 'it''s', .5, 1e2, x*-1, 99999999999 from one", "it's,0.500000,100.000000,-1,2147483647"},
        {"select x from one -- isn't " + std::string(200, '-') + "\n where 'a''b' <> ''" + std::string(200, ' '), "1"},
        {"select a from t where a not\n in(2) and b not like 'x'", "1"},
        {"create table " + name + "a (x int)", ""},
        {"select count(*) from " + name + "b", "0"},
    });
    expect_error(kdb_syntax, {"", "select * from t;", "select * from t where a != 1", "select * from t where a == 1",
                              "select 12abc from t", "select 01 from t", "select 5e from t", "select 'open from t",
                              "select * from t where b not like'a'", "select user from t", "select _a from t",
                              "select : from t", "delete from t " + std::string(81, 'w') + " where a = 5"});
    expect({{"select count(*) from t", "4"}});
}

TEST_F(KdbSql, RefusesWhatTheGrammarLacks) {
    expect_error(kdb_syntax, {"create view v as select * from t", "drop view v", "delete from t where current of c",
                              "select a from t where a + 1 like 'x'", "select a from t where (a + 1) is null",
                              "select count(distinct a), sum(distinct a) from t", "select - - a from t",
                              "insert into t values (1 + 1, 'x')", "select a from t where a", "select (a = 1) from t",
                              "create table k (a smallint)", "create table k (a int not null not null)",
                              "create table k (a int check (a > 0))", "create table k (a int references t)",
                              "select " + std::string(100'000, '(') + "a from t"});
    std::string sum = "select x";
    for (int i = 0; i < 100'000; ++i) sum += "+x";
    expect_error(kdb_syntax, {sum + " from one"});
    expect_error(kdb_not_supported, {"select a from t union select a from u", "create table k (a int, check (a > 0))",
                                     "create table k (a int, check (a in (select a from t)))",
                                     "create table k (a int, check (count(*) > :p))"});
}

TEST_F(KdbSql, ChecksNamesAndCounts) {
    expect_error(kdb_duplicate_correlation, {"select * from t, t"});
    expect_error(kdb_parameter_count, {"select * from t where a = :a"});
    expect_error(kdb_ambiguous_column, {"select a from t, u", "select a from t order by a, 1"});
    expect_error(kdb_unknown_column, {"select z from t", "select t.a from t x", "select a from t order by b",
                                      "select a from t order by 2", "update t set z = 1"});
    expect_error(kdb_target_in_subquery, {"delete from t where a in (select a from t)"});
    expect_error(kdb_duplicate_target, {"update t set a = 1, a = 2", "insert into t (a, a) values (1, 2)"});
    expect_error(kdb_misplaced_aggregate, {"select a from t where sum(a) > 1"});
    expect_error(kdb_catalog_table, {"drop table systabs", "drop table sysviews", "delete from syscols"});
    expect_error(kdb_unknown_table, {"select * from z", "drop table z"});
    expect_error(kdb_value_count, {"insert into t (a, b) values (1)", "insert into t values (1)"});
    expect_error(kdb_column_count, {"select a from t union select a, c from u", "insert into t select a from u",
                                    "select a from t where a in (select * from u)"});
    expect_error(kdb_several_rows, {"select a from t where a = (select a from u)",
                                    "select a from t where exists (select * from u where c = (select a from u))"});
}

TEST_F(KdbSql, ChecksTableDefinitions) {
    expect_error(kdb_table_exists, {"create table t (a int)"});
    expect_error(kdb_row_too_long, {"create table k (a char(1015))", "create table k (a char(2147483647))"});
    expect_error(kdb_duplicate_column,
                 {"create table k (a int, a int)", "create table k (a int not null, unique (a, a))",
                  "create table k (a int references k (a))"});
    expect_error(kdb_unknown_column, {"create table k (a int not null, unique (z))"});
    expect_error(kdb_key_may_be_null, {"create table k (a int, primary key (a))"});
    expect_error(kdb_second_primary_key, {"create table k (a int not null primary key, primary key (a))"});
    expect_error(kdb_duplicate_key, {"create table k (a int not null, b int not null, unique (a, b), unique (b, a))"});
    expect_error(kdb_type_mismatch, {"create table k (a int, b char(4), foreign key (a) references k (b))"});
    expect_error(kdb_column_count, {"create table k (a int, foreign key (a) references u (a, c))"});
    given({"create table k (a char(1014))"});
}

TEST_F(KdbSql, RecordsKeysWithoutEnforcingThem) {
    expect({
        {"create table k (a int not null primary key, b int, foreign key (b, a) references u (a, c))", ""},
        {"select * from syskeys", "k,1,n,n,NULL,P;k,2,n,y,u,F"},
        {"select * from syskeycols", "k,1,1,a;k,2,1,b;k,2,2,a"},
        {"select * from sysrkeycols", "k,2,1,a;k,2,2,c"},
        {"select * from syscols where tname = 'k'", "k,a,1126,4;k,b,102,4"},
        {"insert into k select x, x from one, u", ""},
        {"select count(*) from k", "3"},
        {"insert into k (b) values (1)", kdb_failure(kdb_null_not_allowed)},
        {"drop table k", ""},
        {"select * from syskeys", ""},
    });
}

TEST_F(KdbSql, Calculates) {
    expect({
        {"select 7 / 2, 7 / 0, 2147483647 + 1, 1 + 2 * 3, '1' + '2' from one", "3.500000,NULL,-2147483648,7,3.000000"},
        {"select avg(a), sum(a), min(b), max(b), count(a), count(*) from t", "1,5,AB,ab,3,4"},
        {"select count(*), sum(x), max(x) from none", "0,NULL,NULL"},
        {"select a + :p from t where a = 1", "NULL", {nullptr}},
        {"update u set a = c, c = a where a = 9", ""},
        {"select * from u", "2,9;8,NULL;7,2"},
    });
}

TEST_F(KdbSql, ConditionsHaveThreeValues) {
    expect({
        {"select count(*) from t where a = a", "3"},
        {"select count(*) from t where not (a = 1)", "2"},
        {"select b from t where a = 1 or a = 2 and b = 'AB'", "a%b;AB"},
        {"select b from t where ((t.a = :w0) and ((a + 1) * 2 = 6) and (t.b like :w1))", "ab", {"2", "a%"}},
        {"select a from t where a in (1, :p)", "1", {nullptr}},
        {"select a from t where a not in (1, :p)", "", {nullptr}},
        {"select a from t where a not between 5 and :p", "", {nullptr}},
        {"select count(*) from t where a > all (select x from none)", "4"},
        {"select count(*) from t where a > any (select x from none)", "0"},
        {"select x from one where x not in (select c from u)", ""},
        {"select x from one where not (x > all (select c from u where a < 9))", "1"},
        {"select b from t where a = (select distinct c from u where c is not null)", "ab;AB"},
    });
}

// A list of values of one kind is looked up among them, as the comparison with each would answer: numbers by their
// value however given, texts exactly, a NULL among them unknown where none equals.
TEST_F(KdbSql, ListsAnswerAsTheComparisonWithEachValue) {
    expect({
        {"select b from t where a in ('1', 2.0, 5) order by b", "AB;a%b;ab"},
        {"select b from t where a in (' 1', 7) order by b", "a%b"},
        {"select count(*) from t where a not in (2, 5)", "1"},
        {"select count(*) from t where a not in (2, :p)", "0", {nullptr}},
        {"select count(*) from t where a in (2, :p)", "2", {nullptr}},
        {"select b from t where b in ('AB', 'ab ', :p) order by b", "AB", {"a%b "}},
        {"select b from t where b in ('a%b', 'x') or a in (2)", "ab;a%b;AB"},
        {"select x from one where x in (select a from t where a in (1, 3))", "1"},
        {"select b from t where a in ('2', 'x') order by b", "AB;ab"},
    });
    // The values are taken anew at each run of the statement.
    KdbStatement listed(db.handle, "select b from t where a in (:p, 5) order by b");
    EXPECT_EQ(listed.run({"1"}), "a%b");
    EXPECT_EQ(listed.run({"2"}), "AB;ab");
    EXPECT_EQ(listed.run({nullptr}), "");
}

TEST_F(KdbSql, MatchesPatterns) {
    expect({
        {"select b from t where b like 'a_'", "ab"},
        {"select b from t where b like 'ab%%'", "ab"},
        {"select b from t where b like 'a!%b' escape '!'", "a%b"},
        {"select b from t where b like 'ab!' escape '!'", ""},
        {"select a from t where a like 1", "1"},
        {"create table k (s char(900))", ""},
        {"insert into k values ('" + std::string(900, 'a') + "')", ""},
        {"select s from k where s like '%a%a%a%a%a%a%a%a%a%a%a%a%a%a%b'", ""},
    });
}

TEST_F(KdbSql, GroupsAndSorts) {
    expect({
        {"select a, count(*) from t group by a", "NULL,1;1,1;2,2"},
        {"select b, a from t group by a having ((count(*) > 1))", "NULL,2"},
        {"select x from one having x = 5", "1"},
        {"select distinct a from t", "NULL;1;2"},
        {"select distinct a from t order by a desc", "2;1;NULL"},
        {"select b from t where b <> '\xE9' and b < '\xE9' order by 1", "AB;a%b;ab"},
        {"select t.a, u.a from t, u where t.a = 1 order by u.a", "1,7;1,8;1,9"},
        {"select count(distinct u.a) from t, u", "3"},
        {"select t.a, count(distinct c) from t, u group by t.a", "NULL,1;1,1;2,1"},
        {"insert into none select distinct c from u", ""},
        {"select x from none", "NULL;2"},
    });
}

TEST_F(KdbSql, ConvertsValues) {
    given({"create table k (i int, f float, d double, s char(4))"});
    const auto stored = [&](const std::string& column, const char* value) {
        db.run("delete from k");
        const std::string failure = db.run("insert into k (" + column + ") values (:v)", {value});
        const std::string warning = kdb_warning == kdb_type_mismatch ? "?" : "";
        return failure.empty() ? db.run("select " + column + " from k") + warning : failure;
    };
    EXPECT_EQ(stored("i", "-3.9"), "-3");
    EXPECT_EQ(stored("i", "-2147483648"), "-2147483648");
    // A row keeps no text that is no number as some other number: the statement is refused. Blanks around a number
    // are no part of it, and an empty text is the empty number 0, as it always was.
    for (const char* typed : {"two", "12abc", ".5", "-", "1 2"}) {
        EXPECT_EQ(stored("i", typed), kdb_failure(kdb_type_mismatch)) << typed;
        EXPECT_EQ(stored("d", typed), typed == std::string_view(".5") ? "0.500000" : kdb_failure(kdb_type_mismatch))
            << typed;
    }
    EXPECT_EQ(stored("i", ""), "0?");
    EXPECT_EQ(stored("d", "  "), "0.000000?");
    EXPECT_EQ(stored("i", " 12 "), "12");
    EXPECT_EQ(db.run("update k set i = 'four'"), kdb_failure(kdb_type_mismatch));
    EXPECT_EQ(db.run("select i from k"), "12");
    // A comparison still takes such a text for 0, with the warning; a blank one too.
    EXPECT_EQ(db.run("select i from k where i + 12 = 'zero' + 24"), "12");
    EXPECT_EQ(kdb_warning, kdb_type_mismatch);
    EXPECT_EQ(db.run("select i from k where i * 0 = '  '"), "12");
    EXPECT_EQ(kdb_warning, kdb_type_mismatch);
    // Comparisons and calculations, a join's among them, read a number as a row keeps it, blanks around it aside.
    given({"create table s (c char(4))", "insert into s values (' 12')"});
    EXPECT_EQ(db.run("select i + ' 1 ', ' 12' - 2 from k where i = ' 12' and i = '12 '"), "13.000000,10.000000");
    EXPECT_EQ(db.run("select c from k, s where k.i = s.c"), " 12");
    EXPECT_EQ(kdb_warning, kdb_ok);
    EXPECT_EQ(stored("i", "2147483648"), kdb_failure(kdb_out_of_range));
    EXPECT_EQ(stored("d", ".5"), "0.500000");
    EXPECT_EQ(stored("d", "-16777217.25"), "-16777217.250000");
    EXPECT_EQ(stored("d", "1e999"), kdb_failure(kdb_out_of_range));
    EXPECT_EQ(stored("f", "16777217"), "16777216.000000");
    EXPECT_EQ(stored("f", "1e39"), kdb_failure(kdb_out_of_range));
    EXPECT_EQ(stored("s", "abcdef"), "abcd");
    EXPECT_EQ(stored("s", ""), "");
}

// Each side of a comparison that has to be converted keeps its own converted value.
TEST_F(KdbSql, ComparesTwoConvertedSides) {
    given({"create table v (a int not null, w datetime, s char(5))",
           "insert into v values (2147483647, '2004/01/05 12:30:00', 'ab')", "insert into v (a, s) values (0, '12')"});
    expect({{"select a from v where w between '12' * '23991169' and s", ""}});
}

TEST_F(KdbSql, KeepsDatesAndTimes) {
    expect({
        {"create table k (d datetime)", ""},
        {"insert into k values ('1950/01/05 12.30.00')", ""},
        {"insert into k values ('20030229996100')", ""},
        {"insert into k values ('1850/12/31 00:00:01')", ""},
        {"insert into k values ('2004/02/30 10:00:00')", kdb_failure(kdb_bad_datetime)},
        {"insert into k values (-1)", kdb_failure(kdb_bad_datetime)},
        {"select d from k order by d", "1850/12/31 00:00:01;1950/01/05 12:30:00;2003/02/29 99:61:00"},
        {"select count(*) from k where d = '1950/01/05 12:30:00'", "1"},
        {"select d from k where d = 'tomorrow'", kdb_failure(kdb_bad_datetime)},
        {"select d from k where d = 1", kdb_failure(kdb_type_mismatch)},
    });
}

}  // namespace
}  // namespace kov::test
