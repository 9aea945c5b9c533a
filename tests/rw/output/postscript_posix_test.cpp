// PostScript documents as the driver writes them and as ghostscript reads them.
#include <cstdlib>

#include "kovchart/devices/eps_device.h"
#include "kovchart/drawing/colors.h"
#include "objects/color_map.h"
#include "rw/gui_hooks.h"
#include "rw/output/device.h"
#include "rw/output/output_fixture.h"
#include "rw/pictures/pictures.h"
#include "rw/report_fixture.h"
#include "support/paths.h"

namespace kov::test {
namespace {

std::string run(const std::string& command) {
    const int code = std::system((command + " > cmd.out 2> cmd.err").c_str());
    return std::to_string(code) + ":" + read_file("cmd.out").value_or("") + read_file("cmd.err").value_or("");
}

// Ghostscript's text of the document, or its complaints; any font it had to substitute counts as a failure.
std::string ghostscript_text(const std::string& file) {
    return run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- " + file);
}

void install_standard_fonts() {
    ColorMap map;
    for (const auto& [face, name] : {std::pair{"Courier New", "Courier"},
                                     {"Arial", "Helvetica"},
                                     {"Arial-Bold", "Helvetica-Bold"},
                                     {"Times New Roman", "Times-Roman"}}) {
        map.fonts.push_back({DeviceClass::postscript, face, name});
    }
    clr_install_color_map(std::move(map));
}

size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// Each piece after the one before it.
void expect_in_order(const std::string& text, std::initializer_list<std::string> pieces) {
    size_t from = 0;
    for (const std::string& piece : pieces) {
        const size_t at = text.find(piece, from);
        ASSERT_NE(at, std::string::npos) << "\"" << piece << "\" after " << from << " in\n" << text;
        from = at + piece.size();
    }
}

class PostScript : public OutputTest {
protected:
    PostScript() { install_standard_fonts(); }
    ~PostScript() override { clr_install_color_map({}); }

    static rw_item_ptr coloured(int column, std::string_view text, rw_colour colour) {
        rw_item_ptr item = text_item(column, text);
        item->web = std::make_unique<rw_web_data_rec>();
        item->web->foreground = colour;
        return item;
    }
};

TEST_F(PostScript, ADocumentOfTwoPagesWithTextsColoursLinesAndAPicture) {
    rw_page_spec layout = page(20, 60);
    layout.left = 250;  // a quarter inch, as thousandths of an inch
    layout.top = 500;
    layout.set_unit(LayoutLength::left, LengthUnit::inches);
    layout.set_unit(LayoutLength::top, LengthUnit::inches);
    ASSERT_TRUE(open("postscript", "r.ps", layout));
    rw_output_put_item(out, text_item(0, "a(b)\\c %d"));
    rw_output_put_item(out, text_item(20, "Cafe", 0));
    rw_output_put_item(out, text_item(30, "Caf\xE9 \x80 5", rw_style::underline));
    rw_output_put_item(out, text_item(45, "it's a-b `c`"));
    ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    rw_output_put_item(out, text_item(0, "black"));
    rw_output_put_item(out, text_item(10, "black too"));
    rw_output_put_item(out, coloured(20, "red", {255, 0, 0, 1}));
    rw_output_put_item(out, coloured(30, "blue", {0, 0, 255, 1}));
    rw_output_put_item(out, text_item(40, "black again"));
    ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    rw_output_put_item(out, line_item(0, rw_line_kind::horizontal, 30));
    rw_output_put_item(out, picture_item(40, 4, 2, "p", solid_picture(40, 2, {0x30, 0x30, 0x30})));
    ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    rw_output_end_page(out, false);
    rw_output_put_item(out, coloured(0, "second page in red", {255, 0, 0, 1}));
    ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    ASSERT_EQ(finish(), 0);

    const std::string ps = contents("r.ps");
    expect_in_order(ps, {"%!PS-Adobe-\n%%Creator: Thalven ZurevaVudivo 7.0\n%%CreationDate: ",
                         "\n%%Title: Report\n%%Pages: (atend)\n%%EndComments\n", "/ushow", "/poprstack", "/dummypic",
                         "%%EndProlog\n", "%%Page: 1 1\n/context save def\n", "18.00 -36.00 translate\n",
                         "(a\\(b\\)\\\\c %d) 0 1 /Courier 12 nmvto\n", "(Caf\xE9 \x80 5) 1 1 /Courier 12 nmvto\n",
                         // Two black texts set no colour; red sets RGB, blue only the colour, black a grey.
                         "(black too)", "1 0 0 setrgbcolor\n", "(red)", "0 0 1 setcolor\n", "(blue)", "0 setgray\n",
                         "(black again)", " moveto\n", " lineto\n",
                         "/rwpixmapbuf 40 string def\n40 2 8 [40 0 0 -2 0 0]\n{rwpixmapbuf  readstring} image\n",
                         "0 setgray 0.25 setlinewidth stroke\nshowpage context restore\n%%Page: 2 2\n",
                         // The second page sets its colour again, in RGB from the start.
                         "1 0 0 setrgbcolor\n0 235 0 0 129 (second page", "%%Trailer\n%%Pages: 2\n%%EOF\n"});
    // 80 samples of grey 0x30 on three lines.
    std::string row;
    for (int i = 0; i < 32; ++i) row += "30";
    EXPECT_NE(ps.find("image\n\n" + row + "\n" + row + "\n" + row.substr(0, 32) + "\ngrestore"), std::string::npos);
    EXPECT_EQ(count(ps, "\n3030"), 3u);
    EXPECT_EQ(count(ps, "setcolor\n"), 1u);
    // The stand-in for a missing picture is a 2 x 2 image of four greys.
    EXPECT_NE(ps.find("/dummypic { 2 2 8 [2 0 0 -2 0 0] <7090A0C0> image } def"), std::string::npos);

    const std::string text = ghostscript_text("r.ps");
    EXPECT_EQ(text.find("Error"), std::string::npos) << text;
    EXPECT_EQ(text.find("ubstitut"), std::string::npos) << text;
    expect_in_order(text, {"a(b)\\c %d", "Cafe", "Caf\xC3\xA9 \xE2\x82\xAC 5", "it's a-b `c`", "black", "black too",
                           "red", "blue", "black again", "second page in red"});
}

TEST_F(PostScript, LandscapePagesTurnAndBoldFacesFollowTheMapping) {
    rw_page_spec layout = page(60, 80);
    layout.orientation = static_cast<int32_t>(Orientation::landscape);
    ASSERT_TRUE(open("postscript", "l.ps", layout));
    rw_output_put_item(out, text_item(0, "Bold", rw_style::bold, "Arial"));
    rw_output_put_item(out, text_item(10, "Italic", rw_style::italic, "Arial"));
    rw_output_put_item(out, text_item(20, "Both", rw_style::bold | rw_style::italic, "Times New Roman"));
    rw_output_put_item(out, text_item(30, "Odd", 0, "My (font)/x"));
    ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    ASSERT_EQ(finish(), 0);
    const std::string ps = contents("l.ps");
    EXPECT_NE(ps.find(" 0 translate\n90 rotate\n"), std::string::npos);
    // A face of its own in the mapping; the name with the style; both styles added; delimiters dropped.
    expect_in_order(ps, {"(Bold) 0 1 /Helvetica-Bold 12", "(Italic) 0 1 /Helvetica-Italic 12",
                         "(Both) 0 1 /Times-Roman-BoldItalic 12", "(Odd) 0 1 /My-fontx 12"});
}

TEST_F(PostScript, TitlesWithLineBreaksStayOneComment) {
    engine.title = "Two\nlines";
    ASSERT_TRUE(open("postscript", "t.ps"));
    line({{0, "x"}});
    ASSERT_EQ(finish(), 0);
    EXPECT_NE(contents("t.ps").find("%%Title: Two lines\n"), std::string::npos);
}

// The chart library's EPS: a red square over the whole chart, as the graph export writes it.
int export_square(const std::string& /*chart*/, std::string_view format, const std::string& out) {
    if (format != "eps") return 1;
    chart::EpsDevice device;
    const chart::Point size = device.size();
    const chart::Point square[] = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
    device.fill(square, chart::rgb(255, 0, 0));
    return replace_file(out, device.document()) ? 0 : 1;
}

TEST_F(PostScript, AGraphIsCopiedFromTheChartsEpsIntoItsBox) {
    rw_chart_hook.export_file = export_square;
    ASSERT_TRUE(open("postscript", "g.ps", page(66, 80)));
    ScratchDirectory::write("chart.v", "saved chart");
    auto graph = std::make_unique<rw_output_item>();
    graph->flags = rw_item_flag::graph;
    graph->x = 1000;  // 10 cells of 144 twips: 72 points in, 36 points wide
    graph->width = 500;
    graph->height = 300;
    graph->printed_width = 5;
    graph->data = rw_file_data{.chart = rw_temp_file("chart.v")};
    rw_output_put_item(out, std::move(graph));
    ASSERT_EQ(rw_output_line(out, nullptr, 300), 0);
    ASSERT_EQ(finish(), 0);
    rw_chart_hook = {};
    const std::string ps = contents("g.ps");
    EXPECT_FALSE(file_exists("chart.v"));
    EXPECT_EQ(count(ps, "showpage"), 1u);  // the page's own, not the chart's
    EXPECT_EQ(ps.find("%%BoundingBox"), std::string::npos);
    // What the page paints fills the graph's box: from 72 points, 36 wide and high.
    const std::string box = run("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=bbox g.ps");
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const size_t at = box.find("%%BoundingBox: ");
    ASSERT_NE(at, std::string::npos) << box;
    ASSERT_EQ(std::sscanf(box.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &x1, &y1, &x2, &y2), 4) << box;
    EXPECT_NEAR(x1, 72, 2) << box;
    EXPECT_NEAR(x2, 72 + 36, 2) << box;
    EXPECT_NEAR(y2 - y1, 36, 2) << box;
}

// A left-floating text closes up to the fixed text before it on its own row of a band, whatever the other rows
// hold and in whichever order they come: a row is the vertical span of its texts.
TEST_F(PostScript, ALeftFloatingTextClosesUpToTheTextOfItsOwnRow) {
    // Rows of 40 hundredths of a line at 0 and 50, in five-point letters.
    const auto row_text = [](int column, std::string_view text, int row, int cells, Placement placement) {
        rw_item_ptr item = text_item(column, text, 0, "Courier New");
        item->y = row * 50;
        item->height = 40;
        item->width = cells * 100;
        item->width_chars = cells;
        item->placement = placement;
        item->text()->height = 100;
        return item;
    };
    const std::vector<int> orders[] = {{0, 1}, {1, 0}};
    ASSERT_TRUE(open("postscript", "f.ps", page(20, 40)));
    for (const std::vector<int>& rows : orders) {
        for (const int row : rows) {
            rw_output_put_item(out, row_text(0, row == 0 ? "ab" : "cdefghij", row, 10, Placement::fixed));
            rw_output_put_item(out, row_text(10, row == 0 ? "XY" : "ZW", row, 2, Placement::float_left));
        }
        ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    }
    // On one row it closes up to the last text before it, not to the one of least room.
    rw_output_put_item(out, row_text(0, "cdefghij", 0, 10, Placement::fixed));
    rw_output_put_item(out, row_text(10, "ab", 0, 10, Placement::fixed));
    rw_output_put_item(out, row_text(20, "XY", 0, 2, Placement::float_left));
    ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    ASSERT_EQ(finish(), 0);
    const std::string text = ghostscript_text("f.ps");
    EXPECT_EQ(count(text, "abXY"), 3u) << text;
    EXPECT_EQ(count(text, "cdefghijZW"), 2u) << text;
}

class PostScriptReport : public ReportTest {
protected:
    PostScriptReport() {
        // The font mapping that the installation ships.
        EXPECT_EQ(clr_load_color_map(dist_dir() + "/config/colormap.bin"), 0);
        make_orders("Orders by city", {{"Bergen", "Anna", "10"},
                                       {"Bergen", "Bernd", "20"},
                                       {"Oslo", "Chloe", "30"},
                                       {"Oslo", "Dora", "40"},
                                       {"Tromso", "Emil", "50"},
                                       {"Tromso", "Frida", "60"}});
    }
    ~PostScriptReport() override { clr_install_color_map({}); }
};

TEST_F(PostScriptReport, AWholeRunRendersEveryRowInPageOrder) {
    const std::string path = directory.path() + "/r.ps";
    ASSERT_EQ(sm_rw_runreport(("orders lines=6 driver=postscript overwrite output=" + path).c_str()), 0)
        << (sm_rw_error_message() ? sm_rw_error_message() : "");
    const std::string ps = read_file(path).value_or("");
    const size_t pages = count(ps, "%%Page: ");
    EXPECT_GE(pages, 2u);
    EXPECT_NE(ps.find("%%Pages: " + std::to_string(pages) + "\n%%EOF"), std::string::npos);
    const std::string text = ghostscript_text(path);
    EXPECT_EQ(text.find("Error"), std::string::npos) << text;
    EXPECT_EQ(text.find("ubstitut"), std::string::npos) << text;
    expect_in_order(text, {"Orders by city", "1", "Bergen", "Anna", "10", "Bernd", "20", "Oslo", "Chloe", "30", "Dora",
                           "Tromso", "Emil", "Frida", "60"});
    EXPECT_NE(text.find("Orders by city"), text.rfind("Orders by city"));
}

}  // namespace
}  // namespace kov::test
