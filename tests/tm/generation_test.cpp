// The statements generated for table views, as the database manager receives them.
#include <kov/tm_generation.h>

#include "dm/fake_driver.h"
#include "kpl/functions/rows.h"
#include "runtime/scope_guard.h"
#include "tm/save_statements.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

using testing::ElementsAre;

// The customer of a query by example, with a sequential child of orders and a server-joined region.
constexpr std::string_view customer_query_screen = R"(
[[field]]
name = "name"
line = 0
column = 0
length = 20
max_occurrences = 5
column_name = "name"
use_in_select = true

[[field]]
name = "id"
line = 1
column = 0
length = 6
max_occurrences = 5
column_name = "cust_id"
use_in_select = true
use_in_where = true
where_operator = "PV_WHERE_EQUAL"

[[field]]
name = "ord_no"
line = 2
column = 0
length = 6
max_occurrences = 5
column_name = "ord_no"
use_in_select = true

[[field]]
name = "region"
line = 3
column = 0
length = 10
max_occurrences = 5
column_name = "region_name"
use_in_select = true

[[field]]
name = "orders_link"
type = "link"
line = 8
column = 0
length = 1
parent = "cust"
child = "ord"
relations = ["cust_id cust_id join"]
link_type = "PV_LNK_SEQUENTIAL"

[[field]]
name = "region_link"
type = "link"
line = 8
column = 2
length = 1
parent = "cust"
child = "reg"
relations = ["cust_id cust_id join"]
link_type = "PV_LNK_SERVER"

[[table_view]]
name = "cust"
members = ["name", "id"]
table = "customer"
primary_key = ["cust_id"]

[[table_view]]
name = "ord"
members = ["ord_no"]
table = "orders"

[[table_view]]
name = "reg"
members = ["region"]
table = "regions"
)";

constexpr outer_join_syntax_rec left_joins{"{oj ", "left outer join", "on ", "}", " = ", "", ""};

class GenerationTest : public TmTest {
protected:
    GenerationTest() {
        install_kpl_functions({kpl_function("log_statement(s)", log_statement)});
        dbms({"declare c connection"});
        statements.clear();
    }

    // Opens the screen with a handler that logs every statement that reaches the database manager.
    void open(std::string_view toml) {
        open_screen("kpl = '''\nproc logged(text, engine, kind)\n    call log_statement(text)\n    return 0\n'''\n" +
                    std::string(toml));
        start("t");
        dbms({"onentry kpl logged"});
        statements.clear();
    }

    // Opens the screen with its link of `link_type` (the orders' or the region's) joining by `relations`, the items of
    // a TOML array, in place of the customer's key alone.
    void open_with_relations(std::string_view link_type, const std::string& relations) {
        std::string source(customer_query_screen);
        const std::string written =
            "relations = [\"cust_id cust_id join\"]\nlink_type = \"" + std::string(link_type) + "\"";
        source.replace(source.find(written), written.size(),
                       "relations = [" + relations + "]\nlink_type = \"" + std::string(link_type) + "\"");
        open(source);
    }
    // The orders made current below the customer's first row, through their link.
    static tm_table_view_rec& orders_below_the_customer() {
        current("cust", 1);
        current("ord", 1);
        tm_table_view_rec& orders = *tv_current_record();
        orders.parent = find_tv("cust");
        sm_tm_set_cur_link(link_find("orders_link"));
        return orders;
    }

    static void current(std::string_view table_view, int occurrence) {
        sm_tm_curinfo_store(TM_TV_NAME_CREATE, std::string(table_view).c_str(), 0);
        sm_tm_iset(TM_OCC, occurrence);
    }

    std::vector<std::string> select(const char* cursor = "c1") {
        statements.clear();
        EXPECT_EQ(dm_gen_sql_info(SELECT, cursor), 0) << last_message();
        EXPECT_EQ(dm_exec_sql(BUILD_SELECT, cursor), 0) << last_message();
        EXPECT_EQ(dm_exec_sql(PERFORM_SELECT, cursor), 0) << last_message();
        dm_free_sql_info(SELECT);
        return statements;
    }

    static void log_statement(const char* text) { statements.emplace_back(text); }
    static inline std::vector<std::string> statements;

    FakeDriver one{"one"};
};

TEST_F(GenerationTest, QueryByExample) {
    open(customer_query_screen);
    sm_i_putfield("id", 3, "17");
    current("cust", 3);
    EXPECT_THAT(select(),
                ElementsAre("declare c1 cursor for select cust.name, cust.cust_id, reg.region_name from "
                            "customer cust, regions reg where ((cust.cust_id = reg.cust_id)) and "
                            "((cust.cust_id = :w0))",
                            "with cursor c1 alias name, id, region", "with cursor c1 execute using w0 = id[3]"));
}

TEST_F(GenerationTest, EmptyValuesAndOtherOperators) {
    open(customer_query_screen);
    current("cust", 3);
    // An empty value makes no condition, unless NULL is to be tested.
    EXPECT_EQ(select().front(),
              "declare c1 cursor for select cust.name, cust.cust_id, reg.region_name from customer "
              "cust, regions reg where ((cust.cust_id = reg.cust_id))");
    sm_n_tm_prop_set("id", DM_INCLIFNULL, "y");
    EXPECT_THAT(select().front(), testing::EndsWith("and ((cust.cust_id is null))"));
    sm_n_tm_prop_set("id", DM_WHERE, "<>");
    EXPECT_THAT(select().front(), testing::EndsWith("and ((cust.cust_id is not null))"));

    // Typed quotes and wildcards are values, bound and never pasted.
    sm_i_putfield("id", 3, "O'B%_");
    sm_n_tm_prop_set("id", DM_WHERE, "like%");
    EXPECT_THAT(select(), ElementsAre(testing::EndsWith("and ((cust.cust_id like :w0))"), testing::_,
                                      "with cursor c1 execute using w0 = id[3] ## '%'"));
    sm_n_tm_prop_set("id", DM_WHERE, "not %like%");
    EXPECT_THAT(select(), ElementsAre(testing::EndsWith("and ((cust.cust_id not like :w0))"), testing::_,
                                      "with cursor c1 execute using w0 = '%' ## id[3] ## '%'"));

    // "in" binds every occurrence that holds a value.
    sm_i_putfield("id", 1, "4");
    sm_n_tm_prop_set("id", DM_WHERE, "in");
    EXPECT_THAT(select(), ElementsAre(testing::EndsWith("and ((cust.cust_id in (:w0, :w1)))"), testing::_,
                                      "with cursor c1 execute using w0 = id[1], w1 = id[3]"));

    statements.clear();
    sm_n_tm_prop_set("id", DM_WHERE, "not qbe");
    EXPECT_EQ(dm_gen_sql_info(SELECT, "c1"), DM_TM_ERR_ARGS);
    dm_free_sql_info(SELECT);
    EXPECT_THAT(messages, testing::Contains("QBE not supported, but specified for id"));
}

TEST_F(GenerationTest, ASequentialChildIsBoundToItsParentsRow) {
    open(customer_query_screen);
    orders_below_the_customer().parent->current_occurrence = 2;
    EXPECT_THAT(select(), ElementsAre("declare c1 cursor for select ord.ord_no from orders ord where ((ord.cust_id = "
                                      ":l0))",
                                      "with cursor c1 alias ord_no", "with cursor c1 execute using l0 = id[2]"));
}

TEST_F(GenerationTest, ARelationThatCannotBeReadNamesItsReason) {
    const struct {
        const char* relation;
        const char* reason;
    } cases[] = {
        {"cust_id ::id join", "field reference not permitted on the child side of a link"},
        {"cust_id 'x' join", "literal not permitted on the child side of a link"},
        {"::id[1 cust_id join", "missing closing ] from field occurrence"},
        {"::id[x] cust_id join", "field occurrence not an integer"},
        {":id cust_id join", "two colons required, not just one"},
        {"'open cust_id join", "error parsing literal"},
        {"::id[1]x cust_id join", "unexpected text"},
    };
    for (const auto& row : cases) {
        open_with_relations("PV_LNK_SEQUENTIAL", "\"" + std::string(row.relation) + "\"");
        orders_below_the_customer();
        messages.clear();
        EXPECT_EQ(dm_gen_sql_info(SELECT, "c1"), DM_TM_ERR_ARGS) << row.relation;
        dm_free_sql_info(SELECT);
        EXPECT_THAT(messages,
                    testing::ElementsAre(testing::HasSubstr("Bad argument in relation '" + std::string(row.relation) +
                                                            "' specified in link orders_link; " + row.reason)))
            << row.relation;
        end_transaction();
    }
}

// A column of the relation that the parent does not hold is reported, and no SELECT is left to run without it.
TEST_F(GenerationTest, ARelationsMissingColumnStopsTheSelect) {
    open_with_relations("PV_LNK_SEQUENTIAL", R"("cust_no cust_id join")");
    orders_below_the_customer();
    EXPECT_EQ(dm_gen_sql_info(SELECT, "c1"), DM_TM_ERR_COL_NOT_FOUND);
    dm_free_sql_info(SELECT);
    EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr(
                              "Column cust_no not found in tableview cust specified in link orders_link")));
}

// In ANSI-joins mode an inner join's literal is bound once, under the name its ON clause uses.
TEST_F(GenerationTest, AnAnsiJoinBindsItsLiteralOnce) {
    open_with_relations("PV_LNK_SERVER", R"("cust_id cust_id join", "'EU' zone join")");
    tm_ansi_joins(1);
    const ScopeExit plain_joins([] { tm_ansi_joins(0); });
    current("cust", 1);
    EXPECT_THAT(select(),
                ElementsAre("declare c1 cursor for select cust.name, cust.cust_id, reg.region_name from "
                            "customer cust inner join regions reg on cust.cust_id = reg.cust_id and "
                            "reg.zone = :l0",
                            "with cursor c1 alias name, id, region", "with cursor c1 execute using l0 = 'EU'"));
}

TEST_F(GenerationTest, OuterJoinsAsEscapesAndInAnsiForm) {
    std::string source(customer_query_screen);
    source.replace(source.find("link_type = \"PV_LNK_SERVER\""), 0, "join_type = 1\n");
    open(source);
    one.engine().outer_joins[DM_JOIN_LEFT] = &left_joins;
    one.engine().current_connection->flags |= DM_CONNECTION_LEFT_JOINS;
    current("cust", 1);
    EXPECT_EQ(select().front(),
              "declare c1 cursor for select cust.name, cust.cust_id, reg.region_name from "
              ":{outerjoin customer cust  left outer join regions reg on cust.cust_id = "
              "reg.cust_id}");
    EXPECT_EQ(one.last(DM_OP_PREPARE),
              "c/c1 select cust.name, cust.cust_id, reg.region_name from {oj  customer "
              "cust left outer join regions reg on cust.cust_id = reg.cust_id}");

    tm_ansi_joins(1);
    const ScopeExit plain_joins([] { tm_ansi_joins(0); });
    EXPECT_EQ(select().front(),
              "declare c1 cursor for select cust.name, cust.cust_id, reg.region_name from "
              "customer cust left outer join regions reg on cust.cust_id = reg.cust_id");
}

// A join from the optional side of another keeps the earlier escape, which the later one continues.
TEST_F(GenerationTest, AJoinFromAJoinedTableKeepsTheEscapeBeforeIt) {
    std::string source(customer_query_screen);
    source.replace(source.find("link_type = \"PV_LNK_SERVER\""), 0, "join_type = 2\n");
    source += R"(
[[field]]
name = "zone"
line = 4
column = 0
length = 10
max_occurrences = 5
column_name = "zone_name"
use_in_select = true

[[field]]
name = "zone_link"
type = "link"
line = 8
column = 4
length = 1
parent = "reg"
child = "zones"
relations = ["zone_id zone_id join"]
link_type = "PV_LNK_SERVER"
join_type = 1

[[table_view]]
name = "zones"
members = ["zone"]
table = "zones"
)";
    open(source);
    current("cust", 1);
    ASSERT_EQ(dm_gen_sql_info(SELECT, "c1"), 0) << last_message();
    ASSERT_EQ(dm_exec_sql(BUILD_SELECT, "c1"), 0) << last_message();
    dm_exec_sql(PERFORM_SELECT, "c1");
    dm_free_sql_info(SELECT);
    ASSERT_FALSE(statements.empty());
    // The statement as a handler sees it: its first 255 characters.
    EXPECT_THAT(statements.front(),
                testing::StartsWith("declare c1 cursor for select cust.name, cust.cust_id, reg.region_name, "
                                    "zones.zone_name from :{outerjoin customer cust  right outer join regions reg on "
                                    "cust.cust_id = reg.cust_id}, :{outerjoin regions reg  left outer join zones"));
}

TEST_F(GenerationTest, GroupsOrdersAndTheApplicationsChanges) {
    std::string source(customer_query_screen);
    source.replace(source.find("column_name = \"region_name\""), 0, "select_expression = \"count(*)\"\n");
    source.replace(source.find("primary_key = [\"cust_id\"]"), 0,
                   "sort_widgets = [\"region desc\", \"id sideways\", \"name\", \"ord_no asc\", \"orders_link\", "
                   "\"id\"]\n");
    open(source);
    current("cust", 1);
    statements.clear();
    ASSERT_EQ(dm_gen_sql_info(SELECT, "c1"), 0);
    EXPECT_EQ(dm_gen_change_select_where("c1", "cust.name <> 'x'", DM_GEN_APPEND), 0);
    EXPECT_EQ(dm_gen_change_select_order_by("c1", "name", DM_GEN_UNSORTED, DM_GEN_APPEND), 0);
    EXPECT_EQ(dm_gen_change_select_suffix("c1", "for update"), 0);
    EXPECT_EQ(dm_gen_change_select_list("c1", nullptr, "x", DM_GEN_APPEND), -1);
    EXPECT_EQ(dm_gen_change_select_where("c1", "x", 9), -2);
    ASSERT_EQ(dm_exec_sql(BUILD_SELECT, "c1"), 0);
    ASSERT_EQ(dm_exec_sql(PERFORM_SELECT, "c1"), 0);
    dm_free_sql_info(SELECT);
    EXPECT_EQ(statements.front(),
              "declare c1 cursor for select cust.name, cust.cust_id, count(*) from customer cust, regions reg where "
              "((cust.cust_id = reg.cust_id)) and ((cust.name <> 'x')) group by cust.name, cust.cust_id order by 3 "
              "desc, 2 asc for update");
    EXPECT_THAT(messages, testing::Contains("Invalid widget 'orders_link' specified in the Sort Widgets property of "
                                            "tableview 'customer'"));
    EXPECT_THAT(messages, testing::Contains("Invalid sort order 'sideways' specified in the Sort Widgets property of "
                                            "tableview 'customer'"));
    EXPECT_EQ(dm_gen_change_select_where("c1", "x", DM_GEN_APPEND), -1);
}

// A sort widget that the SELECT does not fetch is a fault of the screen: it is shown and left out, and the command
// fails; a sort order that is no word of ours is only shown.
TEST_F(GenerationTest, ASortWidgetOutsideTheSelectFailsTheCommand) {
    const struct {
        const char* sort_widgets;
        int status;
        std::vector<std::string> messages;
    } cases[] = {
        {"orders_link",
         -1,
         {"Invalid widget 'orders_link' specified in the Sort Widgets property of tableview 'customer'"}},
        {"id sideways",
         0,
         {"Invalid sort order 'sideways' specified in the Sort Widgets property of tableview 'customer'"}},
        {"id desc", 0, {}},
    };
    for (const auto& row : cases) {
        std::string source(customer_query_screen);
        source.replace(source.find("primary_key = [\"cust_id\"]"), 0,
                       "sort_widgets = [\"" + std::string(row.sort_widgets) + "\"]\n");
        open(source);
        current("cust", 1);
        messages.clear();
        EXPECT_EQ(dm_gen_sql_info(SELECT, "c1"), 0) << row.sort_widgets;
        dm_free_sql_info(SELECT);
        EXPECT_EQ(sm_tm_inquire(TM_STATUS), row.status) << row.sort_widgets;
        EXPECT_EQ(messages, row.messages) << row.sort_widgets;
        end_transaction();
    }
}

TEST_F(GenerationTest, TheDuplicateKeyCheckCountsRowsThatShareAKey) {
    std::string source(customer_query_screen);
    source.replace(source.find("primary_key = [\"cust_id\"]"), std::string("primary_key = [\"cust_id\"]").size(),
                   "primary_key = [\"ord_no\", \"line\"]");
    open(source);
    current("cust", 2);
    statements.clear();
    ASSERT_EQ(dm_gen_sql_info(CHECK_PKEY, "k"), 0);
    ASSERT_EQ(dm_exec_sql(BUILD_SELECT, "k"), 0);
    ASSERT_EQ(dm_exec_sql(PERFORM_SELECT, "k"), 0);
    EXPECT_THAT(statements, ElementsAre("declare k cursor for select count(*) from customer cust group by ord_no, "
                                        "line having ((count(*) > 1))",
                                        "with cursor k alias @dmtmp", "with cursor k execute"));
}

TEST_F(GenerationTest, SavingWritesTheRowsValuesByName) {
    std::string source(customer_query_screen);
    for (const char* member : {"column_name = \"name\"", "column_name = \"cust_id\""})
        source.replace(source.find(member), 0, "use_in_insert = true\nuse_in_update = true\n");
    source.replace(source.find("primary_key = [\"cust_id\"]"), 0, "updatable = true\n");
    open(source);
    current("cust", 2);
    ASSERT_EQ(sm_bi_initialize(), 0);
    sm_tm_iset(TM_OCC, 2);
    sm_i_putfield("id", 2, "17");
    for (const int kind :
         {DECLARE_INSERT, EXEC_INSERT, DECLARE_UPDATE, EXEC_UPDATE, DECLARE_DELETE_OCC, EXEC_DELETE_OCC}) {
        EXPECT_EQ(dm_exec_sql(kind, "s1"), 0) << kind;
    }
    EXPECT_THAT(statements,
                ElementsAre("declare s1 cursor for insert into customer (name, cust_id) values (:v_name, :v_cust_id)",
                            "with cursor s1 execute using v_name = name[2], v_cust_id = id[2]",
                            "declare s1 cursor for update customer set name = :s_name, cust_id = :s_cust_id where "
                            "cust_id = :w_cust_id",
                            "with cursor s1 execute using s_name = name[2], s_cust_id = id[2], w_cust_id = @bi(id)[2]",
                            "declare s1 cursor for delete from customer where cust_id = :w_cust_id",
                            "with cursor s1 execute using w_cust_id = @bi(id)[2]"));
    EXPECT_EQ(dm_exec_sql(99, "s1"), DM_TM_ERR_ARGS);
}

}  // namespace
}  // namespace kov::test
