#include "tm/select_statements.h"

#include <gmock/gmock.h>

#include <kov/messages.h>

namespace kov::test {
namespace {

using testing::ElementsAre;

// The customer table view of a query by example: two columns, the id compared with its value at occurrence 3.
sql_info_rec customers() {
    sql_info_rec info;
    info.add_select("cust.name", "name", gen_append);
    info.add_select("cust.cust_id", "id", gen_append);
    info.add_from("customer", "cust", gen_append);
    sql_info_rec::add_text(info.where, "cust.cust_id = ::w0", gen_append);
    info.add_binding(false, "w0", "id", 0, 1, gen_append);
    return info;
}

std::vector<std::string> built(const sql_info_rec& info, gen_positions positions = {2, 3}) {
    std::vector<std::string> statements;
    EXPECT_EQ(gen_build_select(info, "c1", positions, statements), 0);
    return statements;
}

TEST(SelectStatements, DeclareAliasAndExecute) {
    EXPECT_THAT(built(customers()),
                ElementsAre("declare c1 cursor for select cust.name, cust.cust_id from customer cust where "
                            "((cust.cust_id = ::w0))",
                            "with cursor c1 alias name, id", "with cursor c1 execute using w0 = id[3]"));

    // A child bound to its parent's row, read into one occurrence.
    sql_info_rec orders;
    orders.add_select("ord.ord_no", "ord_no", gen_append);
    orders.add_from("orders", "ord", gen_append);
    sql_info_rec::add_text(orders.relations, "ord.cust_id = ::l0", gen_append);
    sql_info_rec::add_text(orders.where, "ord.total > ::w0", gen_append);
    orders.add_binding(true, "l0", "id", 0, 1, gen_append);
    orders.add_binding(false, "w0", "'%' ## total", 0, 1, gen_append);
    orders.occurrence_mode = true;
    EXPECT_THAT(built(orders),
                ElementsAre("declare c1 cursor for select ord.ord_no from orders ord where ((ord.cust_id = ::l0)) and "
                            "((ord.total > ::w0))",
                            "with cursor c1 alias ord_no", "with cursor c1 occur 2 max 1",
                            "with cursor c1 execute using l0 = id[2], w0 = '%' ## total[3]"));
}

TEST(SelectStatements, FromEntriesJoinsAndGroups) {
    sql_info_rec info = customers();
    info.where.clear();
    info.child_bindings.clear();
    // The parent's entry is written inside the escape that follows it, without a separator.
    info.from.front().verbatim = "";
    info.from.push_back(
        {"", "ord", "::{outerjoin customer cust  left outer join orders ord on cust.cust_id = ord.cust_id}", true});
    info.add_select("count(*)", "n", gen_append);
    sql_info_rec::add_text(info.group_by, "cust.name", gen_append);
    sql_info_rec::add_text(info.group_by, "cust.cust_id", gen_append);
    info.change_order("n", gen_descending, gen_append);
    info.change_order("missing", gen_ascending, gen_append);
    info.change_order("name", gen_ascending, gen_append);
    info.suffix = "for update";
    EXPECT_EQ(built(info).front(),
              "declare c1 cursor for select cust.name, cust.cust_id, count(*) from ::{outerjoin customer cust  left "
              "outer join orders ord on cust.cust_id = ord.cust_id} group by cust.name, cust.cust_id order by 3 desc, "
              "1 asc for update");

    // The duplicate-key check groups by the key as written.
    sql_info_rec duplicates;
    duplicates.add_select("count(*)", "@dmtmp", gen_append);
    duplicates.add_from("order_lines", "lines", gen_append);
    sql_info_rec::add_text(duplicates.group_by, "ord_no", gen_append);
    sql_info_rec::add_text(duplicates.group_by, "line", gen_append);
    sql_info_rec::add_text(duplicates.having, "count(*) > 1", gen_append);
    duplicates.distinct = true;
    EXPECT_EQ(built(duplicates).front(),
              "declare c1 cursor for select distinct count(*) from order_lines lines group by ord_no, line having "
              "((count(*) > 1))");

    // A joined parent that is not the first table goes inside its escape, which follows the tables before it.
    sql_info_rec chain;
    chain.add_select("c.name", "name", gen_append);
    chain.add_from("customer", "c", gen_append);
    chain.add_from("regions", "r", gen_append);
    chain.from.back().verbatim = "";
    chain.from.push_back({"", "z", "::{outerjoin regions r  left outer join zones z on r.zone = z.zone}", true});
    EXPECT_EQ(built(chain).front(),
              "declare c1 cursor for select c.name from customer c, ::{outerjoin regions r  left "
              "outer join zones z on r.zone = z.zone}");

    // In ANSI-joins mode the join conditions are in the joins, and a table's alias follows it.
    sql_info_rec ansi;
    ansi.ansi_joins = true;
    ansi.add_select("c.name", "name", gen_append);
    ansi.add_from("customer", "c", gen_append);
    ansi.from.push_back({"", "o", " inner join orders o on c.id = o.id", false});
    sql_info_rec::add_text(ansi.joins, "c.id = o.id", gen_append);
    EXPECT_EQ(built(ansi).front(),
              "declare c1 cursor for select c.name from customer c inner join orders o on c.id = o.id");
    // A table added after the join is an entry of its own.
    ansi.add_from("products", "p", gen_append);
    EXPECT_EQ(built(ansi).front(),
              "declare c1 cursor for select c.name from customer c inner join orders o on c.id = o.id, products p");
}

TEST(SelectStatements, ListsChangeByMode) {
    sql_info_rec info = customers();
    EXPECT_EQ(info.add_select("x", "y", 7), -2);
    EXPECT_EQ(info.add_select("cust.city", "city", gen_prepend), 0);
    EXPECT_EQ(info.select.front().target, "city");
    EXPECT_EQ(info.add_select("", "", gen_replace_all), 0);
    EXPECT_TRUE(info.select.empty());
    std::vector<std::string> statements;
    EXPECT_EQ(gen_build_select(info, "c1", {}, statements), -15);

    // Replacing the child bindings replaces the parent's too.
    info.add_binding(true, "l0", "id", 0, 1, gen_append);
    info.add_binding(false, "w9", "name", 4, 0, gen_replace_all);
    EXPECT_TRUE(info.parent_bindings.empty());
    EXPECT_EQ(info.child_bindings.size(), 1u);

    // The unsorted kind only removes.
    info.change_order("name", gen_ascending, gen_append);
    info.change_order("name", gen_unsorted, gen_append);
    EXPECT_TRUE(info.order.empty());
}

TEST(SelectStatements, BindingValues) {
    const struct {
        const char* value;
        const char* occurrence;
        const char* written;
        int result;
    } cases[] = {
        {"name ## '%'", "[3]", "name[3] ## '%'", 0},
        {"'%'   ##name##  '%'", "[3]", "'%' ## name[3] ## '%'", 0},
        {"@bi(id)", "[2]", "@bi(id)[2]", 0},
        {"-12.5", "[2]", "-12.5", 0},
        {"\"a b\"", "", "\"a b\"", 0},
        {"'O\\'Brien' ## name", "[2]", "'O\\'Brien' ## name[2]", 0},
        {"`x`", "", "`x`", 0},
        {"total", "", "total", 0},
        {"'open", "[1]", "", SM_QUOTE},
        {"1.2.3", "[1]", "", SM_NUMBER},
        {"%x", "[1]", "", SM_FNUM},
    };
    for (const auto& row : cases) {
        std::string out;
        EXPECT_EQ(gen_write_value(row.value, row.occurrence, out), row.result) << row.value;
        EXPECT_EQ(out, row.written) << row.value;
    }
    EXPECT_EQ(gen_occurrence_text({"v", "n", 0, 0}, 5), "");
    EXPECT_EQ(gen_occurrence_text({"v", "n", 4, 0}, 5), "[4]");
    EXPECT_EQ(gen_occurrence_text({"v", "n", -1, 1}, 5), "[4]");
}

TEST(SelectStatements, AggregatesAndAliases) {
    for (const auto* expression : {"count(*)", "SUM (total)", "max\t(x) + 1", "upper(name) || avg(x)"}) {
        EXPECT_TRUE(gen_calls_aggregate(expression)) << expression;
    }
    for (const auto* expression : {"name", "'count(x)'", "counter(x)", "x.sum", "\"max(", "amount + 1"}) {
        EXPECT_FALSE(gen_calls_aggregate(expression)) << expression;
    }
    EXPECT_EQ(gen_table_view_alias("shop.cust"), "cust");
    EXPECT_EQ(gen_table_view_alias("cust"), "cust");
}

}  // namespace
}  // namespace kov::test
