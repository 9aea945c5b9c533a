// Which column each marker of a statement stands for, as the statement's text shows it.
#include "dm/odbc/marker_columns.h"

#include <gtest/gtest.h>

namespace kov::odbc {
namespace {

// Each marker as "table.column", "table.#n" (the table's n-th column) or "-" (none), joined by blanks.
std::string read(std::string_view text) {
    const StatementColumns found = columns_of_markers(text);
    std::string all;
    for (const MarkerColumn& marker : found.markers) {
        all += all.empty() ? "" : " ";
        if (!marker.is_known()) all += "-";
        if (!marker.is_known()) continue;
        all += marker.table + "." + (marker.position > 0 ? "#" + std::to_string(marker.position) : marker.column);
    }
    return all + " | " + (found.schema.empty() ? "" : found.schema + ".") + found.table;
}

// Only a marker written into a column alone has one: a compared one is given as it is.
TEST(MarkerColumns, AreThoseWrittenByInsertsAndUpdates) {
    const std::pair<const char*, const char*> cases[] = {
        {"insert into orders (order_no, quantity) values (?, ?)", "orders.order_no orders.quantity | orders"},
        {"INSERT INTO s.orders VALUES (?  , 'a?b', -- ?\n ?)", "orders.#1 orders.#3 | s.orders"},
        {"update \"Old Orders\".\"w\" set a = ? where b = ?", "w.a - | Old Orders.w"},
        {"insert into shop.s.w (a) values (?)", "w.a | s.w"},
        {"insert into w (a, [b c], \"d\") values (upper(?), ?, ? + 1) /* ? */", "- w.b c - | w"},
        {"update orders set quantity = ?, product = ? where order_no = ? and (quantity = ? or quantity is NULL)",
         "orders.quantity orders.product - - | orders"},
        {"update w o set o.x = coalesce(?, 1), y = ? where 'it''s = ?' = ?", "- w.y - | w"},
        {"insert into t values (?, (select max(a) from u where b = ?), ?), (?, ?)", "t.#1 - t.#3 t.#1 t.#2 | t"},
        {"insert into t (a, b) values (?, ?), (1, ?), (?)", "t.a t.b t.b t.a | t"},
        {"insert into t (b, a) select ?, ? as x from u where c = ? union all select distinct y, ? from v",
         "t.b t.a - t.a | t"},
        {"insert into t select ? x, (select ? from u), max(?) from u group by ? order by ?", "- - - - - | "},
        {"insert into t select distinct on (a) ?, ? from u", "- - | "},
        {"insert into t (a, b) select u.*, ? from u union select ?, ? * 2 from v", "- t.a - | t"},
        {"insert into t (a) select ? on conflict (a) do update set a = ?", "t.a - | t"},
        {"insert into t (a) values (?) on conflict (a) do update set a = ?", "t.a - | t"},
        {"insert into t (a, b) select public.u.*, ? from public.u", "- | "},
        {"insert into t (t.a, b) values (?, ?)", "- t.b | t"},
        {"insert into t (arr[1], c.f, b) values (?, ?, ?)", "- - t.b | t"},
        {"insert or replace into t values (?)", "t.#1 | t"},
        {"REPLACE INTO t (a) VALUES (?)", "t.a | t"},
        {"insert or else into t values (?)", "- | "},
        {"update t set a = ? from u where t.id = u.id", "- | "},
        {"delete from orders where quantity = ?", "- | "},
        {"select id from w where (typed = ? or typed is NULL)", "- | "},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(read(text), expected) << text;
}

// A statement that only reads or writes rows leaves the tables' columns as they were.
TEST(MarkerColumns, AreKeptByStatementsThatOnlyReadOrWriteRows) {
    const std::pair<const char*, bool> cases[] = {
        {"(select 1)", false},
        {"{call p(?)}", true},
        {"REPLACE INTO t VALUES (?)", false},
        {"replace low_priority into t values (?)", false},
        {"replace view v as select a from t", true},
        {"merge into t using u on t.a = u.a when matched then update set b = u.b", false},
        {"copy t from stdin", false},
        {"create table t (a int)", true},
        {"alter table t add b int", true},
        {"", true},
    };
    for (const auto& [text, changes] : cases) EXPECT_EQ(may_change_tables(text), changes) << text;
}

// A statement whose result is rows may have written them, unless it does nothing but read.
TEST(MarkerColumns, ARowsResultComesOfReadingAloneOnlyWhereNoPartWrites) {
    const std::pair<const char*, bool> cases[] = {
        {"select v from t where v = ?", true},
        {"SELECT v FROM t FOR UPDATE", true},
        {"(select 1) union (select 2)", true},
        {"with u as (select v from t) select * from u", true},
        {"values (1)", true},
        {"insert into t values (?) returning v", false},
        {"update t set v = 1 returning v", false},
        {"delete from t returning v", false},
        {"with gone as (DELETE from t returning v) select * from gone", false},
        {"with n as (select 8 as v) insert into t select v from n returning v", false},
        {"WITH n AS (SELECT 8) UPDATE t SET v = 2 RETURNING v", false},
        {"  -- who writes?\n  with n as materialized (select 1) delete from t returning v", false},
        {"explain analyze insert into t values (1)", false},
        {"select v from t for no key update", true},
        {"/* update */ select 'insert (delete', \"update\" from t -- delete", true},
        {"{call p(?)}", false},
        {"call p(?)", false},
        {"", false},
    };
    for (const auto& [text, reads] : cases) EXPECT_EQ(only_reads_rows(text, true), reads) << text;
}

// A function that the database defines may write: a query that calls one, where SQL can define them, may have written.
// The standard functions and the words that open parentheses only read.
TEST(MarkerColumns, AQueryThatCallsAFunctionMayHaveWrittenWhereSqlDefinesFunctions) {
    const std::pair<const char*, bool> cases[] = {
        {"select f(1)", false},
        {"select v from t where v in (select p.next_of(v) from u)", false},
        {"SELECT \"Touch\" (v) FROM t", false},
        {"with n as (select 1 as v) select count(*), max(v), coalesce(sum(v), 0) from n", true},
        {"select v from t where exists (select 1 from u) and v not in (1, 2) order by (v)", true},
        {"select cast(v as text), upper(name) from t join u on (t.v = u.v) where (v) > 1", true},
        {"select v from t where name = 'f(1)' -- g(2)", true},
        {"select s.upper(name), min(v) from t", false},
        {"select $$it's$$, f(1)", false},
        {"select $q$ f(1) $q$, v from t", false},
        {"select v from t where v = $1 and w = upper($2)", true},
        {"select E'\\'', f(1)", false},
        {"select row_number() over (order by v), lag(v) over w from t window w as (order by v)", true},
        {"select cast(v as varchar(10)), cast(v as numeric(10, 2)) from t", true},
    };
    for (const auto& [text, reads] : cases) {
        EXPECT_EQ(only_reads_rows(text, true), reads) << text;
        EXPECT_TRUE(only_reads_rows(text, false)) << text;
    }
}

}  // namespace
}  // namespace kov::odbc
