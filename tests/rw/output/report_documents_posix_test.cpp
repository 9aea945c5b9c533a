// A graphic report with a picture and a chart, run to PostScript, HTML and PDF: the picture and the graph appear in
// each, as each kind of document holds them.
#include <algorithm>
#include <filesystem>
#include <map>
#include <string>

#include "kovchart/devices/eps_device.h"
#include "kovchart/devices/gif_encoder.h"
#include "runtime/scope_guard.h"
#include "rw/drivers/drivers.h"
#include "rw/drivers/html_text.h"
#include "rw/output/device.h"
#include "rw/output/output_item.h"
#include "rw/output/pdf_fixture.h"
#include "rw/pictures/pictures.h"
#include "rw/report_fixture.h"

namespace kov::test {
namespace {

using testing::ContainsRegex;
using testing::HasSubstr;
using testing::Not;

// The height of a word in the boxes that pdftotext -bbox lists; 0 when it is not there.
double word_height(const std::string& boxes, const std::string& word) {
    const size_t end = boxes.find(">" + word + "</word>");
    const size_t start = boxes.rfind("<word", end);
    if (end == std::string::npos || start == std::string::npos) return 0;
    const std::string tag = boxes.substr(start, end - start);
    const auto number = [&tag](const char* name) {
        const size_t at = tag.find(std::string(name) + "=\"");
        return at == std::string::npos ? 0.0 : std::stod(tag.substr(at + std::string(name).size() + 2));
    };
    return number("yMax") - number("yMin");
}

std::vector<std::string>& fonts_warnings() {
    static std::vector<std::string> texts;
    return texts;
}

constexpr chart::Color chart_blue = 0x0000ff;

// The chart services, as the chart window fills them: the saved chart names its widget; every drawing is a blue
// square, as EPS in the chart's own box, as a GIF with its image map, or as a GIF picture.
int save_chart(object_rec& widget, const std::string& file) {
    return replace_file(file, "chart of " + std::string(widget.object_name())) ? 0 : 1;
}
int export_eps(const std::string&, std::string_view format, const std::string& out) {
    if (format != "eps") return 1;
    chart::EpsDevice device;
    const chart::Point size = device.size();
    const chart::Point square[] = {{0, 0}, {size.x, 0}, {size.x, size.y}, {0, size.y}};
    device.fill(square, chart_blue);
    return replace_file(out, device.document()) ? 0 : 1;
}
std::string blue_gif(int width, int height) {
    const std::vector<chart::Color> pixels(static_cast<size_t>(width) * static_cast<size_t>(height), chart_blue);
    return chart::encode_gif(pixels, {.width = width, .height = height});
}
int export_gif(const std::string&, int width, int height, bool, const std::string& out) {
    return replace_file(out, blue_gif(width, height)) ? 0 : 1;
}
int export_gif_map(const std::string&, const std::string& out, int width, int height, bool) {
    const std::string map = out.substr(0, out.size() - 3) + "map";
    return replace_file(out, blue_gif(width, height)) && replace_file(map, "<map name=\"chart\"></map>\n") ? 0 : 1;
}

class ReportDocuments : public ReportTest {
protected:
    ReportDocuments() {
        rw_pdf_library = dist_dir() + "/ThvPDF32.dll";
        EXPECT_EQ(clr_load_color_map(dist_dir() + "/config/colormap.bin"), 0);
        rw_chart_hook = {.save = save_chart,
                         .export_file = export_eps,
                         .export_image = export_gif,
                         .export_image_map = export_gif_map};
        const std::string flag = source_dir() + "/tests/fuzz/seeds/report_picture/flag.png";
        std::filesystem::copy_file(flag, directory.path() + "/flag.png");
        // Widgets have their cells, for character output, and their pixels.
        define_report("pictures", R"toml(
pixel_cell = [10, 20]
[[label]]
text = "Pictures and graphs"
line = 0
column = 0
pixels = [0, 0, 200, 20]
[[label]]
text = "flag"
active_pixmap = ')toml" + directory.path() +
                                      R"toml(/flag.png'
line = 1
column = 0
pixels = [0, 20, 70, 60]
[[box]]
name = "sales"
type = "chart"
line = 1
column = 20
lines = 3
columns = 10
pixels = [200, 20, 100, 60]
[[label]]
text = "End"
line = 4
column = 0
pixels = [0, 80, 30, 20]
)toml" + area_once_report("all", 5, "r", "pixels = [0, 100, 800, 0]\n"));
    }
    ~ReportDocuments() override {
        rw_chart_hook = {};
        clr_install_color_map({});
    }
    void run(std::string_view driver, const std::string& file, const std::string& report = "pictures") {
        const std::string invocation =
            report + " driver=" + std::string(driver) + " overwrite output=" + directory.path() + "/" + file;
        ASSERT_EQ(sm_rw_runreport(invocation.c_str()), 0) << (sm_rw_error_message() ? sm_rw_error_message() : "");
    }
    std::string path(const std::string& file) const { return directory.path() + "/" + file; }
};

TEST_F(ReportDocuments, PostScriptHoldsTheGreyPictureAndTheGraphsEps) {
    run("postscript", "r.ps");
    const std::string ps = read_file(path("r.ps")).value_or("");
    // The flag's 7 by 5 pixels, and the chart's EPS within its box.
    EXPECT_THAT(ps, HasSubstr("/rwpixmapbuf 7 string def\n7 5 8 [7 0 0 -5 0 0]\n"));
    EXPECT_THAT(ps, HasSubstr("2438 862 sub div def"));
    const std::string text = tool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=txtwrite -sOutputFile=- " + path("r.ps"));
    EXPECT_EQ(text.find("Error"), std::string::npos) << text;
    expect_in_order(text, {"Pictures and graphs", "End"});
    EXPECT_EQ(
        tool("gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=ppmraw -r72 -sOutputFile=" + path("ps.ppm") + " " + path("r.ps"))
            .substr(0, 2),
        "0:");
    // Somewhere the blue square: the graph. The picture is grey.
    const std::string ppm = read_file(path("ps.ppm")).value_or("");
    bool blue = false;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 600; ++x) {
            const auto [r, g, b] = ppm_pixel(ppm, x, y);
            blue = blue || (r < 40 && g < 40 && b > 200);
        }
    }
    EXPECT_TRUE(blue);
}

TEST_F(ReportDocuments, HtmlHasTheJpegAndTheGifWithItsMapBeside) {
    run("html", "r.html");
    const std::string html = read_file(path("r.html")).value_or("");
    std::vector<std::string> jpegs, gifs, maps;
    for (const auto& entry : std::filesystem::directory_iterator(directory.path())) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("tvkTMP")) continue;
        const std::string extension = entry.path().extension().string();
        (extension == ".jpg" ? jpegs : extension == ".gif" ? gifs : maps).push_back(name);
    }
    ASSERT_EQ(jpegs.size(), 1u);
    ASSERT_EQ(gifs.size(), 1u);
    ASSERT_EQ(maps.size(), 1u);
    EXPECT_THAT(html, HasSubstr("<img src=\"" + jpegs[0] + "\" height=5 width=7"));
    EXPECT_THAT(html, HasSubstr("<img src=\"" + gifs[0] + "\""));
    EXPECT_THAT(tool("identify " + path(jpegs[0])), HasSubstr("JPEG 7x5"));
    EXPECT_THAT(tool("identify " + path(gifs[0])), HasSubstr("GIF"));
}

// The HTML driver, failing at the report's last text, once the picture and the graph are beside the document.
int html_failing_at_the_end(rw_device_rec* device, int operation, void* argument) {
    if (static_cast<DriverOp>(operation) == DriverOp::item) {
        const rw_text_data* text = static_cast<const rw_output_item*>(argument)->text();
        if (text && text->text == "End") return 1;
    }
    return rw_html_driver(device, operation, argument);
}

// The files of the folder, with the start of what each holds.
std::map<std::string, std::string> folder(const std::string& path) {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(path))
        files[entry.path().filename().string()] = read_file(entry.path().string()).value_or("<unread>").substr(0, 32);
    return files;
}

// A document that fails takes away the pictures its run wrote beside it, the graph's image map with its picture, and
// leaves the document it was to replace. A file that was there before stays: no picture of a run writes over one.
TEST_F(ReportDocuments, AFailedHtmlDocumentLeavesNoPicturesBesideIt) {
    directory.write("r.html", "last week's document");
    // The names that the next pictures would take.
    const std::string taken = html_temp_image_name("jpg");
    const std::string stem = taken.substr(0, taken.find('-') + 1);
    const int next = std::stoi(taken.substr(stem.size())) + 1;
    directory.write(stem + std::to_string(next) + ".jpg", "a picture of before");
    directory.write(stem + std::to_string(next + 1) + ".map", "a map of before");
    const std::map<std::string, std::string> before = folder(directory.path());

    rw_driver_register("html", html_failing_at_the_end);
    const ScopeExit restore([] { rw_driver_register("html", rw_html_driver); });
    const std::string invocation = "pictures driver=html overwrite output=" + path("r.html");
    EXPECT_NE(sm_rw_runreport(invocation.c_str()), 0);
    EXPECT_EQ(folder(directory.path()), before);

    rw_driver_register("html", rw_html_driver);
    run("html", "r.html");
    std::map<std::string, std::string> after = folder(directory.path());
    for (const auto& [name, contents] : before) {
        if (name != "r.html") {
            EXPECT_EQ(after[name], contents) << name;
        }
    }
    const auto pictures = [&](const std::map<std::string, std::string>& files) {
        return std::count_if(files.begin(), files.end(),
                             [&](const auto& file) { return file.first.starts_with(stem); });
    };
    EXPECT_EQ(pictures(after), pictures(before) + 3) << "a picture, and a graph's with its map";
}

TEST_F(ReportDocuments, PdfHoldsThePictureInColourAndTheGraphAsAnImage) {
    run("pdf", "r.pdf");
    const std::string file = path("r.pdf");
    EXPECT_EQ(tool("qpdf --check " + file).substr(0, 2), "0:");
    const std::string images = tool("pdfimages -list " + file);
    EXPECT_THAT(images, ContainsRegex(" 7 +5 +rgb"));
    EXPECT_THAT(images, ContainsRegex(" 144 +72 +rgb"));
    expect_in_order(tool("pdftotext -layout " + file + " -"), {"Pictures and graphs", "End"});
    ASSERT_EQ(tool("pdftoppm -r 72 -singlefile " + file + " " + path("page")).substr(0, 2), "0:");
    const std::string ppm = read_file(path("page.ppm")).value_or("");
    bool red = false, green = false, blue = false;
    for (int y = 0; y < 200; ++y) {
        for (int x = 0; x < 600; ++x) {
            const auto [r, g, b] = ppm_pixel(ppm, x, y);
            red = red || (r > 240 && g < 20 && b < 20);
            green = green || (r < 20 && g > 240 && b < 20);
            blue = blue || (r < 20 && g < 20 && b > 240);
        }
    }
    EXPECT_TRUE(red);
    EXPECT_TRUE(green);
    EXPECT_TRUE(blue);
}

// Each text prints in its widget's font, a widget that states none in its screen's, and a face of the
// installation's dialogs in the standard face it is mapped to, without a warning at close.
TEST_F(ReportDocuments, TextsPrintInTheFontsOfTheirWidgets) {
    define_report("fonts", R"toml(
font_name = "Times New Roman"
[[label]]
text = "Heading"
line = 0
column = 0
font_name = "Arial"
bold = true
point_size = 16
[[label]]
text = "Screen"
line = 1
column = 0
[[label]]
text = "Dialog"
line = 2
column = 0
font_name = "Tahoma"
italic = true
[[field]]
name = "amount"
line = 3
column = 0
length = 8
text = ["42.50"]
font_name = "Courier New"
bold = true
italic = true
point_size = 8
)toml" + area_once_report("all", 4, "r"));
    fonts_warnings().clear();
    rt_reporter = [](Report, std::string_view text) { fonts_warnings().emplace_back(text); };
    run("pdf", "fonts.pdf", "fonts");
    rt_reporter = nullptr;
    EXPECT_THAT(fonts_warnings(), testing::IsEmpty());
    const std::string file = path("fonts.pdf");
    const std::string fonts = tool("pdffonts " + file);
    for (const char* face : {"Helvetica-Bold ", "Times-Roman ", "Helvetica-Oblique ", "Courier-BoldOblique "})
        EXPECT_THAT(fonts, HasSubstr(face)) << fonts;
    EXPECT_THAT(fonts, Not(HasSubstr("Courier "))) << fonts;
    expect_in_order(tool("pdftotext -layout " + file + " -"), {"Heading", "Screen", "Dialog", "42.50"});
    // The heading's 16 points stand twice as tall as the field's 8.
    const std::string boxes = tool("pdftotext -bbox " + file + " -");
    EXPECT_GT(word_height(boxes, "Heading"), 1.8 * word_height(boxes, "42.50")) << boxes;
}

}  // namespace
}  // namespace kov::test
