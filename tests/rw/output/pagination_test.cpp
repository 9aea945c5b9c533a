// Where pages break: kept blocks, blocks taller than a page, running headers, reserved lines of a subreport.
#include "kovpack/command_line.h"
#include "rw/output/output_fixture.h"

namespace kov::test {
namespace {

std::string page_number(rw_output_rec* out) { return "P" + std::to_string(rw_output_page_number(out)); }

class Pagination : public OutputTest {
protected:
    Pagination() {
        engine.header = {band_line(page_number)};
        engine.footer = {band_line([](auto*) { return "--"; })};
    }
    void kept(std::initializer_list<std::string_view> lines) {
        ASSERT_EQ(rw_output_area_begin(out, true, 0), 0);
        for (std::string_view text : lines) line({{0, text}});
        ASSERT_EQ(rw_output_area_end(out, true, 0), 0);
    }
};

TEST_F(Pagination, AKeptBlockMovesWholeBehindTheNextHeader) {
    ASSERT_TRUE(open("text", "r.txt", page(6)));
    line({{0, "a"}});
    line({{0, "b"}});
    kept({"k1", "k2", "k3"});
    line({{0, "c"}});
    finish();
    EXPECT_EQ(contents("r.txt"), "P1\r\na\r\nb\r\n\r\n\r\n--\r\n\fP2\r\nk1\r\nk2\r\nk3\r\nc\r\n--\r\n");
}

TEST_F(Pagination, AKeptBlockTallerThanAPageBreaksWhereThePageIsFullAndLosesNoLine) {
    ASSERT_TRUE(open("text", "r.txt", page(5)));
    line({{0, "a"}});
    kept({"k1", "k2", "k3", "k4", "k5", "k6", "k7"});
    finish();
    EXPECT_EQ(contents("r.txt"),
              "P1\r\na\r\n\r\n\r\n--\r\n\fP2\r\nk1\r\nk2\r\nk3\r\n--\r\n\fP3\r\nk4\r\nk5\r\nk6\r\n--\r\n"
              "\fP4\r\nk7\r\n\r\n\r\n--\r\n");
}

TEST_F(Pagination, WithoutAPageLengthNothingBreaks) {
    engine.layout = page(0);  // the Format's own layout; a device without a length takes the default
    ASSERT_TRUE(open("text", "r.txt"));
    for (int i = 0; i < 70; ++i) line({{0, "x"}});
    finish();
    const std::string text = contents("r.txt");
    EXPECT_EQ(text.find('\f'), std::string::npos);
    EXPECT_EQ(text.substr(0, 4), "P1\r\n");
    EXPECT_EQ(text.substr(text.size() - 4), "--\r\n");
}

TEST_F(Pagination, RunningHeadersRepeatAtTheTopOfANewPage) {
    engine.running_header = band_line([](auto*) { return "city: Oslo"; });
    ASSERT_TRUE(open("text", "r.txt", page(5)));
    for (const char* text : {"a", "b", "c", "d"}) line({{0, text}});
    finish();
    EXPECT_EQ(contents("r.txt"), "P1\r\ncity: Oslo\r\na\r\nb\r\n--\r\n\fP2\r\ncity: Oslo\r\nc\r\nd\r\n--\r\n");
}

TEST_F(Pagination, SpacesBeforeAndAfterAreasAndReservedLines) {
    ASSERT_TRUE(open("text", "r.txt", page(20)));
    ASSERT_EQ(rw_output_area_begin(out, false, 100), 0);
    line({{0, "area"}});
    ASSERT_EQ(rw_output_area_end(out, false, 200), 0);
    // Space after of one line following a space already given of one line adds nothing.
    ASSERT_EQ(rw_output_space(out, 100, true), 0);
    ASSERT_EQ(rw_output_space(out, 100, true), 0);
    line({{0, "next"}});
    engine.reserved = 2;
    ASSERT_EQ(rw_output_fill_reserved(out), 0);
    line({{0, "after"}});
    rw_output_enter_report(out, 0);
    EXPECT_EQ(rw_output_close(out), 0);
    EXPECT_EQ(contents("r.txt"), "P1\r\n\r\narea\r\n\r\n\r\nnext\r\n\r\n\r\nafter\r\n");
}

TEST_F(Pagination, EndPageOnlyWhenBegunAndClosepage) {
    ASSERT_TRUE(open("text", "r.txt", page(10)));
    EXPECT_EQ(rw_output_end_page(out, true), 0);  // nothing printed yet: no page
    line({{0, "x"}});
    EXPECT_EQ(rw_output_end_page(out, true), 0);
    EXPECT_EQ(rw_output_end_page(out, true), 0);  // the new page has no header yet
    line({{0, "y"}});
    finish();
    EXPECT_EQ(contents("r.txt"),
              "P1\r\nx\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n--\r\n\fP2\r\ny\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n--\r\n");
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

class PageGeometry : public OutputTest {};

TEST_F(PageGeometry, TheFormatTheInvocationAndTheDeviceFileCombine) {
    ScratchDirectory::write("dev.toml", "lines = 66\ncolumns = 132\nchar_width = 120\n");
    const std::vector<std::string> arguments{"device", "wide.dev", "dev.toml"};
    ASSERT_EQ(pack::run_command_line(arguments).errors, "");
    // The invocation gives margins, the device file the page, the Format its own length in lines.
    request.device_file = "wide.dev";
    rw_page_spec invocation;
    rw_layout_parse(invocation, -1, -1, "", "2", "", "0.5in", "");
    rw_page_spec format;
    rw_layout_parse(format, -1, PV_RW_DUPLEX_VERTICAL, "", "", "", "", "1");
    format.page_height = 40000;
    format.set_unit(LayoutLength::page_height, LengthUnit::cells);
    engine.layout = format;
    ASSERT_TRUE(open("text", "r.txt", invocation));
    const rw_page_spec& layout = rw_output_layout(out);
    EXPECT_EQ(layout.char_width, 120);
    EXPECT_EQ(layout.line_height, 240);
    EXPECT_EQ(layout.page_width, 132 * 120);
    EXPECT_EQ(layout.page_height, 40 * 240);
    EXPECT_EQ(layout.left, 240);
    EXPECT_EQ(layout.top, 720);
    EXPECT_EQ(layout.bottom, 240);
    EXPECT_EQ(layout.orientation, 0);
    EXPECT_EQ(layout.duplex, PV_RW_DUPLEX_VERTICAL);
    finish();
}

}  // namespace
}  // namespace kov::test
