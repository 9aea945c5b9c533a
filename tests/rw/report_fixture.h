// A report session: the database manager with KDB, the report writer started as kovrun starts it, and a shop
// database of customers in a scratch directory. Reports go to the text driver in that directory.
#pragma once

#include <array>
#include <initializer_list>
#include <string>

#include <kov/dm.h>
#include <kov/fields.h>
#include <kov/report.h>

#include "dm/install.h"
#include "dm/kdb/driver.h"
#include "kpl/kpl_test.h"
#include "runtime/files.h"
#include "rw/errors/errors.h"
#include "rw/report_tables.h"
#include "rw/startup.h"
#include "support/screens.h"

namespace kov::test {

struct ReportDatabaseStart {
    ReportDatabaseStart() { dm_dbi_init(); }
};

class ReportTest : private ReportDatabaseStart, public KplTest {
protected:
    ReportTest() {
        dm_dbi_init_2();
        dm_init("kdb", kdbdrv_support, DM_DEFAULT_CASE, "");
        EXPECT_EQ(rw_init(), 0);
        sql({"engine kdb", "declare s connection with database='@system'", "sql create database shop",
             "close connection s", "declare c connection with database='shop'"});
    }

    void sql(std::initializer_list<std::string> statements) {
        for (const std::string& statement : statements) {
            EXPECT_EQ(dm_dbms(statement.c_str()), 0) << statement << ": " << sm_n_fptr("@dmengerrmsg");
        }
    }

    static constexpr const char* customer_names[] = {"Anna", "Bernd", "Chloe", "Dora", "Emil"};

    // The table customers (cname char(10)) holding customer_names.
    void make_customers() {
        sql({"sql create table customers (cname char(10))"});
        for (const char* name : customer_names) sql({std::string("sql insert into customers values ('") + name + "')"});
    }

    // The table orders (city, cname, amount) holding rows, and the report orders over it: a page header that
    // shows title and the page number, a header for each city and a line for each order.
    void make_orders(const std::string& title, std::initializer_list<std::array<const char*, 3>> rows) {
        sql({"sql create table orders (city char(10), cname char(10), amount integer)"});
        for (const auto& row : rows)
            sql({std::string("sql insert into orders values ('") + row[0] + "', '" + row[1] + "', " + row[2] + ")"});
        std::string source = R"(
[[label]]
line = 0
column = 0
text = "TITLE"
[[field]]
name = "pageno"
line = 0
column = 30
length = 3
report_value = "PV_RW_PAGE_NUMBER"
[[box]]
type = "area"
name = "head"
line = 1
[[field]]
name = "city"
line = 2
column = 0
length = 10
[[box]]
type = "area"
name = "cityhead"
line = 3
[[field]]
name = "cname"
line = 4
column = 4
length = 10
[[field]]
name = "amount"
line = 4
column = 16
length = 6
[[box]]
type = "area"
name = "row"
line = 5
[[report]]
name = "orders"
[[report.format]]
page_header = [{area = "head"}]
[[report.format.detail]]
name = "lines"
query = "select city, cname, amount from orders order by city, cname"
print = [{area = "row"}]
[[report.format.detail.group]]
name = "bycity"
break_on = "city"
header = [{area = "cityhead"}]
)";
        source.replace(source.find("TITLE"), 5, title);
        define_report("orders", source);
    }

    // Runs a report to a text file and answers what it wrote.
    std::string run_report(const std::string& invocation, int expected = 0) {
        const std::string path = directory.path() + "/out.txt";
        EXPECT_EQ(sm_rw_runreport((invocation + " driver=text overwrite output=" + path).c_str()), expected)
            << invocation << "\n"
            << (sm_rw_error_message() ? sm_rw_error_message() : "");
        return read_file(path).value_or("<none>");
    }
};

}  // namespace kov::test
