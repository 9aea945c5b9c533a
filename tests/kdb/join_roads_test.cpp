// Joins through hashes and subqueries that are remembered, each against the plain nested loops that run everything
// anew: the same rows in the same order, the same errors and the same warnings, at the same calls.
#include <random>

#include "kdb/engine/join.h"
#include "kdb/fixture.h"
#include "runtime/format.h"
#include "runtime/scope_guard.h"

namespace kov::test {
namespace {

// Every table has the integer a, the double b and the text s, whose texts may or may not read as numbers.
class Generator {
public:
    std::string table() { return pick({"t0", "t1", "t2"}); }
    std::string row() {
        return "(" + or_null(pick({"0", "1", "1", "2", "3"})) + ", " + or_null(pick({"0", "1", "1.5", "2", "-1"})) +
               ", " + or_null(pick({"''", "'1'", "'1 '", "'01'", "'2'", "'a'", "'a '", "'A'"})) + ")";
    }

    // It may have the parameter :p, once.
    std::string query() {
        sources_.clear();
        has_parameter = false;
        const std::string from = from_list(1 + below(3));
        std::string where = condition(2);
        for (int more = below(4); more > 0; --more) where += " and " + condition(2);
        switch (below(5)) {
            case 0: return "select count(*), sum(" + column() + ")" + from + " where " + where;
            case 1: return "select " + column() + ", count(*)" + from + " where " + where + " group by " + column(0);
            case 2: return "select distinct " + column() + ", " + column() + from + " where " + where;
            default: return "select *" + from + " where " + where;
        }
    }

    bool has_parameter = false;

private:
    int below(int limit) { return static_cast<int>(random_() % static_cast<unsigned>(limit)); }
    std::string pick(const std::vector<std::string>& choices) { return choices[random_() % choices.size()]; }
    std::string or_null(const std::string& value) { return below(6) == 0 ? "null" : value; }

    std::string from_list(int count) {
        std::string list;
        for (int i = 0; i < count; ++i) {
            list += (i == 0 ? " from " : ", ") + table() + " ";
            list += sources_.emplace_back("r" + std::to_string(sources_.size()));
        }
        return list;
    }
    std::string source() { return pick(sources_); }
    // Of the first source, when `of_first` is 0.
    std::string column(int of_first = -1) {
        return (of_first == 0 ? sources_.front() : source()) + pick({".a", ".a", ".b", ".s"});
    }
    std::string number_column() { return source() + pick({".a", ".b"}); }
    std::string constant() { return pick({"1", "2", "1.5", "'1'", "'a '", "null"}); }

    std::string equality() {
        switch (below(5)) {
            case 0: return column() + " = " + column();
            case 1: return number_column() + " = " + number_column() + pick({" + 1", " * 2", " - 1", ""});
            case 2: return column() + " = " + (std::exchange(has_parameter, true) ? constant() : ":p");
            case 3: return source() + ".s = " + source() + ".s";
            default: return column() + " = " + constant();
        }
    }

    // `item` has "%" for the subquery's own table.
    std::string subquery(std::string item, int depth) {
        const std::string from = from_list(1);
        item.replace(item.find('%'), 1, sources_.back());
        const std::string where = below(3) == 0 ? "" : " where " + condition(depth - 1);
        sources_.pop_back();
        return "(select " + item + from + where + ")";
    }

    std::string condition(int depth) {
        switch (below(depth == 0 ? 6 : 12)) {
            case 0:
            case 1:
            case 2: return equality();
            case 3: return number_column() + pick({" < ", " >= ", " <> "}) + column();
            case 4: return column() + pick({" is null", " is not null", " in (1, '2', 1.5)", " between 1 and 2"});
            case 5: return source() + ".s" + pick({" like 'a%'", " not like '_'"});
            case 6:
                return column() + pick({" in ", " not in "}) +
                       subquery(pick({"%.a", "%.s", "%.b", "distinct %.b", "distinct %.s"}), depth);
            case 7: return pick({"exists ", "not exists "}) + subquery("%.a", depth);
            case 8: return column() + pick({" = ", " > "}) + subquery(pick({"max(%.a)", "%.b", "min(%.s)"}), depth);
            case 9: return column() + " = any " + subquery("%.a", depth);
            case 10: return "not (" + condition(depth - 1) + ")";
            default: return "(" + condition(depth - 1) + " or " + condition(depth - 1) + ")";
        }
    }

    std::mt19937 random_{32};
    std::vector<std::string> sources_;
};

// The rows, the error and where each warning arose.
std::string answer(kdb_database* database, const std::string& sql, const KdbParameters& values) {
    KdbStatement statement(database, sql);
    const int code = statement.execute(values);
    std::string trace = format_text("executed %d, warning %d", code, kdb_warning);
    if (code != kdb_ok) return trace;
    for (int row = 1;; ++row) {
        const int warning = kdb_warning;
        std::string text;
        const int fetched = statement.fetch(text);
        trace += ";" + (fetched == kdb_ok ? text : kdb_failure(fetched));
        if (kdb_warning != warning) trace += format_text(" (warning %d)", kdb_warning);
        if (fetched != kdb_ok) return trace;
    }
}

class KdbRoads : public KdbTest {
protected:
    void expect_both_roads(const std::string& sql, const KdbParameters& values = {}) {
        const std::string plain = [&] {
            kdb::plain_loops = true;
            const ScopeExit restore([] { kdb::plain_loops = false; });
            return answer(db.handle, sql, values);
        }();
        ASSERT_EQ(answer(db.handle, sql, values), plain) << sql;
    }
};

TEST_F(KdbRoads, GeneratedQueriesGiveWhatTheLoopsGive) {
    Generator make;
    for (int i = 0; i < 3; ++i) given({format_text("create table t%d (a int, b double, s char(3))", i)});
    for (int i = 0; i < 30; ++i) given({"insert into " + make.table() + " values " + make.row()});
    for (int i = 0; i < 1500; ++i) {
        const std::string sql = make.query();
        for (const char* const parameter : {"1", "a "}) {
            expect_both_roads(sql, KdbParameters(make.has_parameter, parameter));
            if (!make.has_parameter) break;
        }
    }
}

// Long chains, joins named in either order, and a subquery with more rows than are remembered.
TEST_F(KdbRoads, LargerJoinsGiveWhatTheLoopsGive) {
    given({"create table d (a int, s char(2))", "insert into d values (10, null)"});
    for (int a = 0; a < 10; ++a) given({format_text("insert into d values (%d, '%d')", a, a % 4)});
    given({"create table many (a int, s char(40))",
           "insert into many select x.a + 10 * y.a + 100 * z.a + 1000 * w.a, x.s from d x, d y, d z, d w",
           "insert into many select a, s from many"});
    expect_both_roads(
        "select count(*) from d p, d q, d r, d s, d t where p.a = t.a and q.a = t.a and r.a = t.s and s.a = t.a");
    expect_both_roads("select * from d p, d q, d r where q.s = p.s and r.a = q.a + 1 and r.s <> p.s");
    expect_both_roads("select count(*) from d where a in (select a / 1000 from many where s = '1')");
    expect_both_roads("select a from d where exists (select * from many where many.a = d.a * 7 and s = d.s)");
    expect_both_roads("select a from d where a not in (select a - 9990 from many)");
    // Texts that read as numbers are compared with numbers as numbers, but with texts as texts.
    given({"create table codes (s char(4), n double)", "insert into codes values ('01', 1)",
           "insert into codes values ('1', 2)", "insert into codes values ('3.0 ', 3)",
           "insert into codes values (null, 1)", "insert into codes values ('2', 2)"});
    for (int round = 0; round < 2; ++round) {
        expect_both_roads("select * from d, codes where codes.s = d.a");
        expect_both_roads("select * from codes, d where d.a = codes.s and d.s = codes.n");
        expect_both_roads("select * from codes c, codes e, d where c.s = e.s and d.a = e.s + 0");
        expect_both_roads("select count(*) from codes c, d, codes e where c.s = d.a and e.s = d.a and e.n < 3");
        given({"insert into codes values ('two', 2)"});  // which warns, on the loop's road alone
    }
    // The NULL is compared with every row, and so are those after it.
    expect_both_roads("select a from d where s in (select s from many where a <> 3)");
    // Each lookup finds a later row than the one before, so the rows remembered between lookups join many that came
    // before them; then come rows among the first, a row that is not there and the last.
    given({"create table seq (a int)", "create table probes (a int)"});
    KdbStatement insert(db.handle, "insert into seq values (:a)");
    for (int a = 1; a <= 4000; ++a) ASSERT_EQ(insert.execute({std::to_string(a).c_str()}), kdb_ok);
    for (const int a : {100, 300, 700, 1500, 3000, 50, 200, 1000, 2999, 3999, -1, 4000, 1, 5})
        given({format_text("insert into probes values (%d)", a)});
    expect_both_roads("select a from probes where a in (select a from seq)");
    expect_both_roads("select a from probes where a not in (select a from seq)");
}

// Types and values that the generated tables lack: single-precision numbers, dates, zero of either sign,
// long and mixed-case texts, an empty table, and subqueries that fail for some rows only.
TEST_F(KdbRoads, OtherTypesAndFailuresGiveWhatTheLoopsGive) {
    given({"create table k (i int, f float, d datetime, s char(60))", "create table none (i int, s char(60))",
           "insert into k values (1, 1.0, '2024/01/02 03:04:05', 'Abc')",
           "insert into k values (0, -0.0, '2024/01/02 03:04:06', 'abc')",
           "insert into k values (2, 0.1, '2024/01/02 03:04:05', 'abc ')",
           "insert into k values (null, 2.5, null, 'x')",
           "insert into k values (1, 1.0, '1999/12/31 23:59:59', '2024/01/02 03:04:05')",
           "insert into k values (3, 0.5, '2024/01/02 03:04:05', 'not a date')"});
    const std::string long_text(55, 'q');
    given({"insert into k values (4, 4, null, '" + long_text + "')",
           "insert into k values (5, 4, null, '" + long_text + "r')"});
    for (const std::string sql : {
             "select * from k p, k q where q.i = p.f",
             "select * from k p, k q where q.f = p.i * 0.0 - 0.0",
             "select * from k p, k q where q.f = -p.f",
             "select * from k p, k q where q.d = p.d",
             "select * from k p, k q, k r where q.d = p.d and r.d = q.d and r.i <> p.i",
             "select * from k p, k q where q.s = p.s",
             "select * from k p, k q where q.s = p.s and q.i = q.f",
             "select * from k p, k q where q.i = p.i or q.s = p.s",
             "select * from k p, k q where q.f = p.f and p.f = 0.1",
             "select * from k p, none q where q.i = p.i",
             "select * from none q, k p where q.i = p.i",
             "select count(*) from k p where p.i in (select i from none)",
             "select count(*) from k p where p.i not in (select i from none)",
             "select * from k p, k q where q.d = p.s",
             "select * from k p where p.d in (select s from k where s <> 'Abc')",
             "select * from k p where p.i in (select i from k q where q.d > q.s)",
             "select * from k p where p.i in (select i from k q where q.i > 2 or q.d > q.s)",
             "select p.i from k p where p.i in (select q.i from k q, k r where q.i = r.i - 2 and q.d < r.s)",
             "select p.i from k p where p.i + 2 in (select r.i from k q, k r where q.i = r.i - 2 and q.d < r.s)",
             "select * from k p where p.s = any (select s from k where i > 1)",
             "select * from k p where p.s in (select s from k where i > 1 or i is null)",
             "select * from k p where p.s >= all (select s from k where i > 1)",
             "select * from k p where p.f = (select f from k where i = 0)",
             "select * from k p where p.d in (select d from k where i > 0)",
             "select * from k p where p.f in (select -f from k)",
             "select * from k p where exists (select * from k q where q.i = p.i and "
             "exists (select * from k r where r.f = p.f and r.s = q.s))",
             "select * from k p where p.s in (select q.s from k q where q.i in (select r.i from k r where r.d = p.d))",
         }) {
        expect_both_roads(sql);
    }
    // Every row of p decides the WHERE alone, yet the loop compares each q.s with p.i first.
    given({"create table one (i int)", "insert into one values (1)", "insert into one values (2)"});
    expect_both_roads("select one.i, k.s from one, k where k.s = one.i or one.i > 0");
    expect_both_roads("select * from k p, k q where q.i = p.i and q.s = :p", KdbParameters(1, "abc"));
    expect_both_roads("select * from k p where p.f in (select f from k where i = :p)", KdbParameters(1, "1"));
    for (const char* const value : {"abc", "1", "2024/01/02 03:04:05"}) {
        expect_both_roads("select p.i from k p where p.i in (select :p from k)", KdbParameters(1, value));
        expect_both_roads("select p.i from k p where p.d = any (select :p from k)", KdbParameters(1, value));
        expect_both_roads("select p.i from k p where p.i in (select :p + 0 from k)", KdbParameters(1, value));
        expect_both_roads("select p.i from k p, k q where q.i = :p and p.i = q.i", KdbParameters(1, value));
    }
}

// The classes of columns that a WHERE makes equal can hold every column it names: here 18,000, chained so that the
// last comparison reaches the deepest first.
TEST_F(KdbRoads, AWhereThatMakesThousandsOfColumnsEqualIsPlanned) {
    constexpr int columns = 300, tables = 60;
    std::string create = "create table w (c0 char(1)", row = "insert into w values ('x'";
    for (int c = 1; c < columns; ++c) {
        create += format_text(", c%d char(1)", c);
        row += ", 'x'";
    }
    given({create + ")", row + ")"});
    std::string from = " from w a0";
    std::vector<std::string> names;
    for (int a = 0; a < tables; ++a) {
        if (a > 0) from += format_text(", w a%d", a);
        for (int c = 0; c < columns; ++c) names.push_back(format_text("a%d.c%d", a, c));
    }
    std::string where = " where ";
    for (size_t i = names.size() - 1; i > 0; --i) where += names[i - 1] + " = " + names[i] + " and ";
    expect({{"select count(*)" + from + where + names.back() + " = " + names.front(), "1"}});
}

}  // namespace
}  // namespace kov::test
