#include "rw/report_fixture.h"

namespace kov::test {
namespace {

constexpr const char* letterhead = R"toml(
kpl = '''
proc from_letterhead()
    call note("letterhead")
    return 0
'''
[[label]]
line = 0
column = 0
text = "ACME Ltd"
[[field]]
name = "total"
line = 1
column = 0
length = 6
[[box]]
type = "area"
name = "letter"
line = 2
[[report]]
name = "head"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "letter"}]
)toml";

constexpr const char* including = R"toml(
include = ["letterhead"]
[[field]]
name = "total"
line = 0
column = 0
length = 6
text = "mine"
[[box]]
type = "area"
name = "body"
line = 1
[[report]]
name = "main"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "letter"}, {area = "body"}, {kpl_call = "from_letterhead()"}, {subreport = "head"}]
)toml";

TEST_F(ReportTest, AnIncludedFileBringsItsAreasFieldsModuleAndReports) {
    define_report("letterhead", letterhead);
    define_report("main", including);
    // The letterhead's field "total" became total.1, so the report's own keeps its text and the letter's is empty.
    EXPECT_EQ(run_report("main"), "ACME Ltd\r\n\r\nmine\r\nACME Ltd\r\n\r\n");
    EXPECT_EQ(notes, "letterhead");
}

}  // namespace
}  // namespace kov::test
