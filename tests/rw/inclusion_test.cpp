#include "rw/screens/inclusion.h"

#include <kov/screens.h>

#include "objects/names.h"
#include "rw/report_fixture.h"
#include "rw/screens/report_screen.h"
#include "rw/structure/stream.h"

namespace kov::test {
namespace {

const std::string letterhead = R"toml(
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
)toml" + area_once_report("letter", 2, "head");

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

constexpr const char* graphic_letterhead = R"toml(
lines = 2
pixel_cell = [10, 20]
[[label]]
text = "ACME"
pixels = [0, 0, 40, 20]
[[box]]
type = "area"
name = "letter"
pixels = [0, 20, 800, 0]
[[report]]
name = "head"
[[report.format]]
)toml";

constexpr const char* graphic_main = R"toml(
lines = 3
pixel_cell = [10, 20]
include = ["graphic_letterhead"]
[[label]]
text = "mine"
pixels = [0, 0, 40, 20]
[[box]]
type = "area"
name = "body"
pixels = [0, 20, 800, 0]
[[report]]
name = "main"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "letter"}, {area = "body"}]
)toml";

// Included material on a graphic report moves down in its pixel geometry too, so its areas stay its own; printed
// in character cells it keeps them as well. The stored structure holds the included reports after the report's own.
TEST_F(ReportTest, AGraphicInclusionMovesItsPixelsBelowTheReport) {
    define_report("graphic_letterhead", graphic_letterhead);
    define_report("graphic_main", graphic_main);
    EXPECT_EQ(run_report("graphic_main"), "ACME\r\nmine\r\n");

    const rw_handle handle = rw_report_screen_load("graphic_main", 0, {});
    ASSERT_NE(handle, 0u);
    const rw_report_screen_rec& record = *rw_report_screen_get(handle);
    const screen_rec& screen = *record.screen;
    // Laid out in its pixels, the letter's text stands below the report's own and the copied divider.
    const rw_area_rec* letter = rw_area_find(record, "letter");
    ASSERT_NE(letter, nullptr);
    ASSERT_EQ(letter->lines.size(), 1u);
    EXPECT_EQ(letter->lines[0].line, 4);
    const std::optional<rw_structure> stored = rw_structure_read(rw_structure_items(screen));
    ASSERT_TRUE(stored && stored->root && stored->root->next);
    EXPECT_EQ(stored->root->name, "main");
    EXPECT_EQ(stored->root->next->name, "head");
    rw_report_screen_free(handle);
}

// A screen may keep its structure in module lines that begin with "#", which the module itself passes over; included,
// those lines join the report's stored structure after its own.
TEST_F(ReportTest, StructureKeptInModuleLinesJoinsTheStoredStructure) {
    define_report("side", "[[report]]\nname = \"side\"\n");
    const rw_handle side = rw_report_screen_load("side", 0, {});
    ASSERT_NE(side, 0u);
    const std::string stream = rw_structure_items(*rw_report_screen_get(side)->screen);
    rw_report_screen_free(side);
    ASSERT_GT(stream.size(), 100u);

    screen_rec& kept = open_window("field = [{name = \"n\", length = 3}]", "kept");
    kept.items.append_text(ItemCode::kpl_source, "proc noted()");
    kept.items.append(ItemCode::kpl_source, "  #" + stream.substr(0, 100) + '\0');
    kept.items.append_text(ItemCode::kpl_source, "return 0");
    kept.items.append(ItemCode::kpl_source, "#" + stream.substr(100) + '\0');

    define_report("host", "[[report]]\nname = \"host\"\n");
    const rw_handle host = rw_report_screen_load("host", 0, {});
    ASSERT_NE(host, 0u);
    screen_rec& report = *rw_report_screen_get(host)->screen;
    ASSERT_EQ(rw_inclusion_merge(report, kept, false), 0);
    const std::optional<rw_structure> stored = rw_structure_read(rw_structure_items(report));
    ASSERT_TRUE(stored && stored->root && stored->root->next);
    EXPECT_EQ(stored->root->name, "host");
    EXPECT_EQ(stored->root->next->name, "side");
    EXPECT_EQ(stored->root->next->next, nullptr);
    rw_report_screen_free(host);
    sm_close_screen();
}

// A screen of `lines` lines holding a field "total" and, for a report, the area "body" on line 1 with a report.
std::string screen_of(int lines, bool report, const std::string& more = "") {
    return "lines = " + std::to_string(lines) + "\n" + more +
           "[[field]]\nname = \"total\"\nline = 2\ncolumn = 0\nlength = 6\n" +
           (report ? "[[box]]\ntype = \"area\"\nname = \"body\"\nline = 1\n[[report]]\nname = \"main\"\n" : "");
}

// The included material goes below the report and its separator, the whole holding at most 254 lines; a field whose
// name the report has already takes the first free number after it.
TEST_F(ReportTest, AnInclusionFitsBelowTheReportOrIsRefused) {
    define_report("included", screen_of(200, false,
                                        "[[label]]\nline = 0\ncolumn = 0\ntext = \"first\"\n"
                                        "[[field]]\nname = \"total.1\"\nline = 1\ncolumn = 0\nlength = 6\n"));
    const struct {
        int lines;
        int result;
        int merged_lines;
    } cases[] = {{50, 0, 251}, {53, 0, 254}, {54, -2, 54}, {100, -2, 100}};
    for (const auto& c : cases) {
        define_report("report", screen_of(c.lines, true));
        ASSERT_EQ(sm_r_window("report", 0, 0), 0);
        screen_rec& report = *current_screen;
        ASSERT_EQ(sm_r_window("included", 0, 0), 0);
        EXPECT_EQ(rw_inclusion_merge(report, *current_screen, false), c.result) << c.lines;
        sm_close_screen();
        EXPECT_EQ(report.lines, c.merged_lines) << c.lines;
        if (c.result == 0) {
            ASSERT_EQ(report.labels.size(), 1U);
            EXPECT_EQ(report.labels.front()->line, c.lines + 1) << c.lines;
            for (const char* name : {"total", "total.1", "total.2"})
                EXPECT_NE(fld_find_record_by_name(report, name), nullptr) << name;
        } else {
            EXPECT_THAT(sm_rw_error_message(),
                        testing::HasSubstr("Message: Report with inclusions is more than 255 lines long."));
            EXPECT_TRUE(report.labels.empty());
        }
        sm_close_screen();
    }
}

}  // namespace
}  // namespace kov::test
