// A Format that says nothing of its page's orientation or duplex mode takes the invocation's; one that gives its own
// keeps it, whatever the invocation asks. On the viewer's document, on text and on hypertext.
#include <gmock/gmock.h>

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

}  // namespace
}  // namespace kov::test
