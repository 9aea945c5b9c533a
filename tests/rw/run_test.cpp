#include "rw/report_fixture.h"

namespace kov::test {
namespace {

constexpr const char* customer_list = R"(
[[field]]
name = "city"
line = 0
column = 0
length = 10
[[box]]
type = "area"
name = "cityhead"
line = 1
[[field]]
name = "cname"
line = 2
column = 2
length = 10
[[field]]
name = "credit"
line = 2
column = 14
length = 8
amount_format = "0.00"
[[box]]
type = "area"
name = "row"
line = 3
[[label]]
line = 4
column = 0
text = "Last"
[[field]]
name = "lastname"
line = 4
column = 5
length = 8
report_value = "PV_RW_COPY"
value_source = "cname"
[[field]]
name = "citytotal"
line = 4
column = 14
length = 8
amount_format = "0.00"
report_value = "PV_RW_TOTAL"
value_source = "credit"
initialize_in = "bycity"
[[box]]
type = "area"
name = "cityfoot"
line = 5
[[label]]
line = 6
column = 0
text = "All"
[[field]]
name = "total"
line = 6
column = 14
length = 8
amount_format = "0.00"
report_value = "PV_RW_TOTAL"
value_source = "credit"
initialize_in = "customers"
update_in = "lines"
[[box]]
type = "area"
name = "end"
line = 7
[[report]]
name = "customers"
[[report.format]]
[[report.format.detail]]
name = "lines"
query = "select city, cname, credit from customers order by city, cname"
print = [{area = "row"}]
[[report.format.detail.group]]
name = "bycity"
break_on = "city"
one_detail_footer = false
header = [{area = "cityhead"}]
footer = [{area = "cityfoot"}]
[[report.format.detail]]
instance = true
print = [{area = "end"}]
)";

class RunTest : public ReportTest {
protected:
    RunTest() {
        sql({"sql create table customers (city char(10), cname char(10), credit double)",
             "sql insert into customers values ('Berlin', 'Anna', 12.5)",
             "sql insert into customers values ('Berlin', 'Bernd', 7.25)",
             "sql insert into customers values ('Paris', 'Chloe', 100)"});
        define_report("custlist", customer_list);
    }
};

TEST_F(RunTest, GroupsPrintHeadersFootersAndTotals) {
    const std::string output = run_report("custlist");
    EXPECT_EQ(output,
              "Berlin\r\n"
              "  Anna        12.50\r\n"
              "  Bernd       7.25\r\n"
              "Last Bernd    19.75\r\n"
              "Paris\r\n"
              "  Chloe       100.00\r\n"
              "Last Chloe    100.00\r\n"
              "All           119.75\r\n");
}

}  // namespace
}  // namespace kov::test
