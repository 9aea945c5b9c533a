// Whole report runs through the pager: page headers with their numbers, footers at the printable bottom, and the
// run's own page length.
#include "rw/report_fixture.h"

namespace kov::test {
namespace {

constexpr const char* numbered_list = R"(
[[label]]
line = 0
column = 0
text = "Customers"
[[field]]
name = "pageno"
line = 0
column = 12
length = 3
report_value = "PV_RW_PAGE_NUMBER"
[[box]]
type = "area"
name = "head"
line = 1
[[field]]
name = "cname"
line = 2
column = 2
length = 10
[[box]]
type = "area"
name = "row"
line = 3
[[label]]
line = 4
column = 0
text = "-- more --"
[[box]]
type = "area"
name = "foot"
line = 5
[[report]]
name = "customers"
[[report.format]]
page_header = [{area = "head"}]
page_footer = [{area = "foot"}]
[[report.format.detail]]
name = "lines"
query = "select cname from customers order by cname"
print = [{area = "row"}]
)";

class PagedReport : public ReportTest {
protected:
    PagedReport() {
        make_customers();
        define_report("numbered", numbered_list);
    }
};

TEST_F(PagedReport, HeadersNumberThePagesAndFootersSitAtTheBottom) {
    EXPECT_EQ(run_report("numbered lines=5"),
              "Customers   1\r\n  Anna\r\n  Bernd\r\n  Chloe\r\n-- more --\r\n\f"
              "Customers   2\r\n  Dora\r\n  Emil\r\n\r\n-- more --\r\n");
}

TEST_F(PagedReport, AMetafilePlaysBackAsTheDirectRunPrintedAndCsvHasARowPerBand) {
    const std::string direct = run_report("numbered lines=5");
    const std::string metafile = directory.path() + "/r.rwm";
    // The metafile's margins default to a quarter inch; these are the text page's.
    const std::string margins = " topmargin=0 bottommargin=0 leftmargin=0 rightmargin=0";
    ASSERT_EQ(sm_rw_runreport(("numbered lines=5 driver=rwmetafile overwrite output=" + metafile + margins).c_str()),
              0);
    const std::string replay = directory.path() + "/replay.txt";
    ASSERT_EQ(sm_rw_play_metafile((metafile + " driver=text lines=5 overwrite output=" + replay).c_str()), 0);
    EXPECT_EQ(read_file(replay), direct);

    const std::string csv = directory.path() + "/r.csv";
    ASSERT_EQ(sm_rw_runreport(("numbered lines=5 driver=csv overwrite output=" + csv).c_str()), 0);
    EXPECT_EQ(read_file(csv),
              "Customers,1\r\nAnna\r\nBernd\r\nChloe\r\n-- more --\r\n"
              "Customers,2\r\nDora\r\nEmil\r\n\r\n-- more --\r\n");
}

}  // namespace
}  // namespace kov::test
