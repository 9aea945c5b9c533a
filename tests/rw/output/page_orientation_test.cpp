// A Format that says nothing of its page's orientation or duplex mode takes the invocation's; one that gives its own
// keeps it, whatever the invocation asks. On the viewer's document, on text and on hypertext.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "rw/metafile/metafile_reader.h"
#include "rw/output/oriented_reports.h"

namespace kov::test {
namespace {

// The first page of the document as the viewer reads it.
int first_page(const std::string& path, MetaInfo what) {
    std::unique_ptr<rw_metafile_reader> reader = rw_metafile_reader::open(path);
    if (!reader) return -100;
    return reader->info(what);
}

TEST_F(OrientedReports, TheViewersDocumentIsTurnedByTheFormatElseByTheInvocation) {
    for (const FormatPage& format : format_orientations) {
        for (const char* invocation : invocation_orientations) {
            const std::string path = run(format.report, std::string(" driver=rwmetafile") + invocation, "t.rwm");
            EXPECT_EQ(first_page(path, MetaInfo::orientation), turned(format, invocation) ? 1 : 0)
                << format.report << " with" << invocation;
        }
    }
}

TEST_F(OrientedReports, TheDuplexModeIsTheFormatsElseTheInvocations) {
    struct Case {
        const char* report;
        const char* invocation;
        int duplex;
    };
    for (const Case& c : {Case{"any_sides", "", -1}, Case{"any_sides", " duplex_vertical", 3}, Case{"one_side", "", 1},
                          Case{"one_side", " duplex_vertical", 1}}) {
        const std::string path = run(c.report, std::string(" driver=rwmetafile") + c.invocation, "d.rwm");
        EXPECT_EQ(first_page(path, MetaInfo::duplex), c.duplex) << c.report << " with" << c.invocation;
    }
}

// A fixed-length line is as long as the page is wide: 8 inches upright, 10 turned.
TEST_F(OrientedReports, TextLinesAreAsLongAsTheTurnedPageIsWide) {
    for (const FormatPage& format : format_orientations) {
        for (const char* invocation : invocation_orientations) {
            const std::string path = run(format.report, std::string(" driver=text fixedlength") + invocation, "t.txt");
            const std::string text = read_file(path).value_or("");
            const size_t end = text.find_first_of("\r\n");
            ASSERT_NE(end, std::string::npos) << text;
            EXPECT_EQ(end, turned(format, invocation) ? 100u : 80u) << format.report << " with" << invocation;
        }
    }
}

// A hypertext page is a table of as many cells as the page is wide: 85 on Letter upright, 110 turned.
TEST_F(OrientedReports, HypertextPagesHaveTheCellsOfTheTurnedPage) {
    const auto cells = [this](const char* report, const char* invocation) {
        const std::string path = run(report, std::string(" driver=html paper_size=8.5x11in") + invocation, "t.html");
        const std::string html = read_file(path).value_or("");
        const size_t row = html.find("<table cellspacing=0 cellpadding=0>");
        const std::string first_row = html.substr(row, html.find("</tr>", row) - row);
        size_t count = 0;
        for (size_t at = first_row.find("<td>"); at != std::string::npos; at = first_row.find("<td>", at + 1)) ++count;
        return count;
    };
    EXPECT_EQ(cells("unset", ""), 85u);
    EXPECT_EQ(cells("unset", " landscape"), 110u);
    EXPECT_EQ(cells("portrait", " landscape"), 85u);
    EXPECT_EQ(cells("landscape", " portrait"), 110u);
}

// A report whose first page's KPL sets the orientation of the Format that lays out its second page.
class TurnedFromKpl : public ReportTest {
protected:
    TurnedFromKpl() {
        define_report("later", R"toml(
kpl = '''
proc turn(value)
    call sm_prop_set_int(sm_prop_id("later!second"), PR_RW_LAYOUT_ORIENTATION, value)
    call note(sm_prop_get_int(sm_prop_id("later!second"), PR_RW_LAYOUT_ORIENTATION))
    return 0
'''
[[label]]
line = 0
column = 0
text = "Turned"
[[field]]
name = "value"
line = 2
column = 0
length = 4
[[box]]
type = "area"
name = "all"
line = 1
[[report]]
parameters = ["value"]
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "all"}, {kpl_call = "turn(:value)"}, {end_page = true}]
[[report.format]]
name = "second"
[[report.format.detail]]
instance = true
print = [{area = "all"}]
)toml");
    }

    // The orientation of each page of the viewer's document.
    std::vector<int> orientations(const std::string& options) {
        const std::string path = directory.path() + "/later.rwm";
        const std::string invocation = "later" + options + " driver=rwmetafile overwrite output=" + path;
        EXPECT_EQ(sm_rw_runreport(invocation.c_str()), 0) << invocation;
        std::vector<int> pages;
        std::unique_ptr<rw_metafile_reader> reader = rw_metafile_reader::open(path);
        for (int page = 1; reader && page <= reader->page_count(); ++page) {
            reader->goto_page(PageSeek::absolute, page);
            pages.push_back(reader->info(MetaInfo::orientation));
        }
        return pages;
    }
};

// 0 and 1 are what a Format says; -1, or any other value KPL gives it, says nothing, and the page is the
// invocation's. KPL reads back what it set.
TEST_F(TurnedFromKpl, OnlyPortraitOrLandscapeWinOverTheInvocation) {
    struct Case {
        int value;
        const char* options;
        int second_page;
    };
    for (const Case& c : {Case{1, "", 1}, Case{0, " landscape", 0}, Case{-1, " landscape", 1}, Case{-1, "", 0},
                          Case{2, " landscape", 1}, Case{3, "", 0}}) {
        notes.clear();
        const std::string options = "(" + std::to_string(c.value) + ")" + c.options;
        const int first_page = std::string_view(c.options) == " landscape" ? 1 : 0;
        EXPECT_THAT(orientations(options), testing::ElementsAre(first_page, c.second_page)) << options;
        EXPECT_EQ(notes, std::to_string(c.value)) << options;
    }
}

}  // namespace
}  // namespace kov::test
