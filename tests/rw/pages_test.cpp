#include "rw/report_fixture.h"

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
