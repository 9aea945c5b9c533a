#include "rw/report_fixture.h"
#include "rw/run/run_carry.h"
#include "rw/structure/node.h"

namespace kov::test {
namespace {

constexpr const char* paged = R"toml(
[[label]]
line = 0
column = 0
text = "Customers"
[[field]]
name = "page"
line = 0
column = 12
length = 3
report_value = "PV_RW_PAGE_NUMBER"
[[box]]
type = "area"
name = "title"
line = 1
[[field]]
name = "city"
line = 2
column = 0
length = 8
[[box]]
type = "area"
name = "city_head"
line = 3
[[field]]
name = "city_again"
line = 4
column = 0
length = 8
report_value = "PV_RW_COPY"
value_source = "city"
[[field]]
name = "cname"
line = 4
column = 9
length = 8
[[box]]
type = "area"
name = "row"
line = 5
[[field]]
name = "names"
line = 6
column = 0
length = 8
elements = 5
column_step = 9
report_value = "PV_RW_HISTORY"
value_source = "cname"
initialize_in = "r"
update_in = "rows"
[[box]]
type = "area"
name = "all"
line = 7
[[report]]
name = "r"
[[report.format]]
page_header = [{area = "title"}]
[[report.format.detail]]
name = "rows"
query = "select city, cname from customers order by city, cname"
print = [{area = "row"}]
[[report.format.detail.group]]
break_on = "city"
group_repeat = 1
group_running_header = true
header = [{area = "city_head"}]
[[report.format.detail]]
instance = true
print = [{area = "all"}]
)toml";

class PagesTest : public ReportTest {
protected:
    PagesTest() {
        sql({"sql create table customers (city char(8), cname char(8))"});
        for (const char* row :
             {"'Berlin', 'Anna'", "'Berlin', 'Bernd'", "'Berlin', 'Carl'", "'Berlin', 'Dora'", "'Paris', 'Emil'"}) {
            sql({std::string("sql insert into customers values (") + row + ")"});
        }
        define_report("paged", paged);
    }
};

// Each page has its header and number; a group that goes on to a new page shows its header again there; the city
// repeats only on the group's first row; the history keeps each name in turn.
TEST_F(PagesTest, PagesRepeatTheRunningHeaderAndCountThemselves) {
    EXPECT_EQ(run_report("paged lines=5"),
              "Customers   1\r\nBerlin\r\nBerlin   Anna\r\n         Bernd\r\n         Carl\r\n"
              "\fCustomers   2\r\nBerlin\r\n         Dora\r\nParis\r\nParis    Emil\r\n"
              // Paris, a group of one row, ends with the space of its footer, which begins a page.
              "\fCustomers   3\r\n\r\nAnna     Bernd    Carl     Dora     Emil\r\n");
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

// Two reports on one output, each with a footer of its own.
std::string footed(std::string_view footer, std::string_view where) {
    return std::string(R"toml(
[[field]]
name = "cname"
line = 0
length = 8
[[box]]
type = "area"
name = "row"
line = 1
[[label]]
text = ")toml") +
           std::string(footer) +
           R"toml("
line = 2
[[box]]
type = "area"
name = "foot"
line = 3
[[report]]
name = "r"
[[report.format]]
page_footer = [{area = "foot"}]
[[report.format.detail]]
query = "select cname from customers )toml" +
           std::string(where) + R"toml( order by cname"
print = [{area = "row"}]
)toml";
}

class AppendingRuns : public ReportTest {
protected:
    AppendingRuns() {
        make_customers();
        define_report("first", footed("one", "where cname < 'C'"));
        define_report("second", footed("two", ""));
    }
};

// The second run goes on with the page the first left open, and ends it with its own footer.
TEST_F(AppendingRuns, TheContinuedPageEndsWithTheNewRunsFooter) {
    const std::string path = directory.path() + "/out.txt";
    for (const char* report : {"first", "second", "first closepage"}) {
        ASSERT_EQ(sm_rw_runreport((std::string(report) + " lines=6 append driver=text output=" + path).c_str()), 0)
            << sm_rw_error_message();
    }
    // closepage ends the page the second run left open, with the footer of the run that asks for it.
    EXPECT_EQ(read_file(path).value_or("<none>"),
              "Anna\r\nBernd\r\nAnna\r\nBernd\r\nChloe\r\ntwo\r\n\fDora\r\nEmil\r\n\r\n\r\n\r\none\r\n"
              "\fAnna\r\nBernd\r\n");
}

// An appending run hands its position and a copy of its structure on; a run that ends its page hands on no position.
TEST_F(AppendingRuns, TheCarryHoldsWhereAnAppendingRunLeftThePage) {
    const std::string path = directory.path() + "/out.txt";
    ASSERT_EQ(sm_rw_runreport(("first lines=6 append driver=text output=" + path).c_str()), 0);
    EXPECT_EQ(rw_run_carry_start(), 2 * 240) << "two lines down the open page";
    const rw_node_rec* carried = rw_run_carry_structure();
    ASSERT_NE(carried, nullptr);
    EXPECT_EQ(carried->name, "r");
    ASSERT_EQ(sm_rw_runreport(("second lines=6 overwrite driver=text output=" + path).c_str()), 0);
    EXPECT_EQ(rw_run_carry_start(), 0);
    EXPECT_EQ(rw_run_carry_structure(), carried) << "only an appending run replaces the structure";
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

constexpr const char* page_totals = R"toml(
[[field]]
name = "cname"
line = 0
length = 8
[[field]]
name = "amount"
line = 0
column = 9
length = 4
[[box]]
type = "area"
name = "row"
line = 1
[[field]]
name = "page_sum"
line = 2
length = 4
report_value = "PV_RW_TOTAL"
report_context = "PV_RW_PAGE_CONTEXT"
value_source = "amount"
initialize_in = "r"
update_in = "rows"
[[field]]
name = "all_sum"
line = 2
column = 5
length = 4
report_value = "PV_RW_TOTAL"
value_source = "amount"
initialize_in = "r"
update_in = "rows"
[[box]]
type = "area"
name = "foot"
line = 3
[[report]]
name = "r"
[[report.format]]
page_footer = [{area = "foot"}]
[[report.format.detail]]
name = "rows"
query = "select cname, amount from sales order by amount"
print = [{area = "row"}]
)toml";

class PageTotals : public ReportTest {
protected:
    PageTotals() {
        sql({"sql create table sales (cname char(8), amount int)"});
        for (int amount = 1; amount <= 5; ++amount)
            sql({"sql insert into sales values ('n" + std::to_string(amount) + "', " + std::to_string(amount) + ")"});
        define_report("totals", page_totals);
    }
};

// Each page footer shows what its own rows add up to beside the running total; the row that no longer fits
// counts on the page it prints on.
TEST_F(PageTotals, AFooterShowsThePagesOwnTotal) {
    EXPECT_EQ(run_report("totals lines=4"),
              "n1       1\r\nn2       2\r\nn3       3\r\n6    6\r\n\f"
              "n4       4\r\nn5       5\r\n\r\n9    15\r\n");
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

class RowsTogether : public ReportTest {
protected:
    RowsTogether() {
        sql({"sql create table orders (city char(8), cname char(8))"});
        for (const char* row : {"'Berlin', 'Anna'", "'Berlin', 'Bernd'", "'Paris', 'Emil'"})
            sql({std::string("sql insert into orders values (") + row + ")"});
        define_report("kept", R"toml(
[[label]]
text = "Orders"
[[box]]
type = "area"
name = "head"
line = 1
[[field]]
name = "city"
line = 2
length = 8
[[box]]
type = "area"
name = "cityhead"
line = 3
[[field]]
name = "cname"
line = 4
column = 2
length = 8
[[box]]
type = "area"
name = "row"
line = 5
[[label]]
text = "--"
line = 6
[[box]]
type = "area"
name = "cityfoot"
line = 7
[[report]]
name = "kept"
[[report.format]]
page_header = [{area = "head"}]
[[report.format.detail]]
query = "select city, cname from orders order by city, cname"
print = [{area = "row", area_keep_on_page = true}]
[[report.format.detail.group]]
break_on = "city"
header = [{area = "cityhead", area_keep_on_page = true}]
footer = [{area = "cityfoot", area_keep_on_page = true}]
)toml");
    }
};

// A group header has no page of its own: when only it would fit, it moves to the next page with its first row; a
// footer goes with the group's last row. Paris, a group of one row, ends with the space of its footer.
TEST_F(RowsTogether, HeadersAndFootersStayWithTheirRows) {
    EXPECT_EQ(run_report("kept lines=6"),
              "Orders\r\nBerlin\r\n  Anna\r\n  Bernd\r\n--\r\n"
              "\fOrders\r\nParis\r\n  Emil\r\n\r\n");
    EXPECT_EQ(run_report("kept lines=4"),
              "Orders\r\nBerlin\r\n  Anna\r\n"
              "\fOrders\r\n  Bernd\r\n--\r\n"
              "\fOrders\r\nParis\r\n  Emil\r\n\r\n");
}

}  // namespace
}  // namespace kov::test
