// The layout of report screens: pixel geometry, rows snapped to whole lines, areas aligned below their dividers,
// items taller than a line, and pictures and graphs handed to the driver.
#include <gmock/gmock.h>

#include <kov/screens.h>

#include "objects/presentation.h"
#include "rw/drivers/driver.h"
#include "rw/output/device.h"
#include "rw/pictures/picture_files.h"
#include "rw/pictures/pictures.h"
#include "rw/report_fixture.h"
#include "rw/screens/report_screen.h"
#include "rw/structure/node.h"

namespace kov::test {
namespace {

using testing::ElementsAre;

struct Placed {
    LayoutKind kind;
    int32_t line;
    int32_t x;
    int32_t y;
    int32_t height;
    bool continuation;
    bool operator==(const Placed&) const = default;
};

std::vector<Placed> placed(const rw_layout& layout) {
    std::vector<Placed> items;
    for (const rw_layout_item& item : layout.items)
        items.push_back({item.kind, item.line(), item.x, item.y, item.height, item.continues()});
    return items;
}

// A cell of 10 by 20 display units; rows in cells are pixel tops over 20.
constexpr const char* graphic = R"toml(
pixel_cell = [10, 20]
[[label]]
text = "half"
pixels = [0, 10, 40, 20]
[[label]]
text = "three quarters"
pixels = [50, 15, 40, 20]
[[box]]
type = "area"
name = "top"
pixels = [0, 40, 800, 10]
[[label]]
text = "below"
pixels = [20, 50, 50, 20]
[[box]]
type = "chart"
pixels = [100, 100, 80, 60]
)toml";

class ReportLayout : public KplTest {};

TEST_F(ReportLayout, PixelRowsSnapToLinesAndAreasStartOnWholeLines) {
    screen_rec& screen = open_screen(graphic);
    ASSERT_TRUE(rw_screen_is_graphic(screen));
    rw_screen_snap_rows(screen);
    // Rows 0.5 and 0.75 become 0 and 1; the divider stays on row 2; 2.5 would fall on the divider's line and goes
    // to 3; the chart's rows 5 and 8 stay.
    std::vector<std::string> rows;
    std::vector<std::string> tops;
    for (const auto& label : screen.labels) {
        rows.emplace_back(scr_px_flag_get(*label, PxSetting::start_row));
        tops.emplace_back(scr_px_flag_get(*label, PxSetting::pixel_top));
    }
    EXPECT_THAT(rows, ElementsAre("0.00", "1.00", "3.00"));
    EXPECT_THAT(tops, ElementsAre("0", "20", "60"));

    const std::unique_ptr<rw_layout> layout = rw_layout_build(screen);
    ASSERT_TRUE(layout->graphic);
    ASSERT_EQ(layout->dividers.size(), 1u);
    EXPECT_EQ(layout->dividers[0].top, 200);
    EXPECT_EQ(layout->dividers[0].bottom, 250);
    // The divider ends half a line down, so everything below it moves down by half a line; the chart, three
    // lines high, holds its further lines with continuation items.
    EXPECT_THAT(
        placed(*layout),
        ElementsAre(
            Placed{LayoutKind::label, 0, 0, 0, 100, false}, Placed{LayoutKind::label, 1, 500, 100, 100, false},
            Placed{LayoutKind::label, 3, 200, 350, 100, false}, Placed{LayoutKind::label, 4, 200, 400, 50, true},
            Placed{LayoutKind::graph, 5, 1000, 550, 300, false}, Placed{LayoutKind::graph, 6, 1000, 600, 250, true},
            Placed{LayoutKind::graph, 7, 1000, 700, 150, true}, Placed{LayoutKind::graph, 8, 1000, 800, 50, true}));
    // How far each reaches below its own line; continuation items count only with the extra check.
    EXPECT_EQ(layout->items[2].overhang(false), 50);
    EXPECT_EQ(layout->items[4].overhang(false), 250);
    EXPECT_EQ(layout->items[5].overhang(false), 0);
    EXPECT_EQ(layout->items[5].overhang(true), -150);

    const std::vector<rw_area_rec> areas = rw_area_list_build(screen, *layout);
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0].name, "top");
    EXPECT_EQ(areas[0].height, 200);
    ASSERT_EQ(areas[0].lines.size(), 2u);

    // In character cells the same screen places its widgets by line and column.
    const std::unique_ptr<rw_layout> cells = rw_layout_build(screen, {.character_layout = true});
    EXPECT_FALSE(cells->graphic);
}

// A decorated report screen loses an empty first line and column; one laid out the old way moves its geometry items
// with its cells.
TEST_F(ReportLayout, TrimmingTheOriginMovesWhatHasRoom) {
    struct Case {
        const char* name;
        const char* source;
        bool old_layout;
        int label_line, label_column;
        const char* start_row;
        const char* pixel_left;
    };
    constexpr const char* graphic_label = R"toml(
border = true
pixel_cell = [10, 20]
[[label]]
text = "x"
pixels = [30, 20, 10, 20]
)toml";
    const Case cases[] = {
        {"lines and columns", "border = true\n[[label]]\ntext = \"x\"\nline = 1\ncolumn = 3\n", false, 0, 2, "", ""},
        {"a widget in column 0", "border = true\n[[label]]\ntext = \"x\"\nline = 2\ncolumn = 0\n", false, 1, 0, "", ""},
        {"no decorations", "[[label]]\ntext = \"x\"\nline = 1\ncolumn = 3\n", false, 1, 3, "", ""},
        {"graphic", graphic_label, false, 0, 2, "1.00", "30"},
        {"graphic, old layout", graphic_label, true, 0, 2, "0.00", "20"},
    };
    for (const Case& row : cases) {
        screen_rec& screen = open_screen(row.source, row.name);
        rw_set_old_compatible(screen, row.old_layout);
        rw_screen_trim_origin(screen);
        const label_rec& label = *screen.labels.front();
        EXPECT_EQ(label.line, row.label_line) << row.name;
        EXPECT_EQ(label.column, row.label_column) << row.name;
        EXPECT_EQ(scr_px_flag_get(label, PxSetting::start_row), row.start_row) << row.name;
        EXPECT_EQ(scr_px_flag_get(label, PxSetting::pixel_left), row.pixel_left) << row.name;
        EXPECT_FALSE(screen.style.has(ScreenStyle::border)) << row.name;
        sm_close_screen();
    }
}

// Horizontal lines are cut at cell boundaries; a box has its corners in its first and last cells.
TEST_F(ReportLayout, LinesAndBoxesBecomePieces) {
    screen_rec& screen = open_screen(R"toml(
pixel_cell = [10, 20]
[[box]]
type = "line"
pixels = [15, 0, 30, 0]
[[box]]
type = "box"
line = 2
column = 0
lines = 3
columns = 4
)toml");
    const std::unique_ptr<rw_layout> layout = rw_layout_build(screen);
    std::vector<std::tuple<int32_t, int32_t, int32_t, int32_t>> pieces;  // line kind, x, y, width
    for (const rw_layout_item& item : layout->items) pieces.emplace_back(item.line_kind, item.x, item.y, item.width);
    using rw_line_kind::horizontal, rw_line_kind::top_left, rw_line_kind::top_right, rw_line_kind::bottom_left,
        rw_line_kind::bottom_right, rw_line_kind::vertical_left, rw_line_kind::vertical_right;
    EXPECT_THAT(pieces, ElementsAre(std::tuple{horizontal, 150, 0, 50}, std::tuple{horizontal, 200, 0, 200},
                                    std::tuple{horizontal, 400, 0, 50}, std::tuple{top_left, 0, 200, 100},
                                    std::tuple{horizontal, 100, 200, 200}, std::tuple{top_right, 300, 200, 100},
                                    std::tuple{vertical_left, 0, 300, 100}, std::tuple{vertical_right, 300, 300, 100},
                                    std::tuple{bottom_left, 0, 400, 100}, std::tuple{horizontal, 100, 400, 200},
                                    std::tuple{bottom_right, 300, 400, 100}));
}

struct Received {
    uint32_t kind;
    int32_t position;  // twips from the top of the page
    std::string text;
    const rw_picture_rec* picture;
    int32_t picture_width;
    std::string file;
};
std::vector<Received> received;

int recording_driver(rw_device_rec* device, int operation, void* argument) {
    if (operation != static_cast<int>(DriverOp::item)) return 0;
    const auto& item = *static_cast<rw_output_item*>(argument);
    Received r{item.kind(), rw_device_number(device, DeviceInquiry::position), {}, nullptr, 0, {}};
    if (const rw_text_data* text = item.text()) r.text = text->text;
    if (const rw_picture_data* picture = item.picture()) {
        r.picture = picture->picture.get();
        r.picture_width = picture->picture ? picture->picture->width : -1;
    }
    if (const rw_file_data* file = item.file()) r.file = read_file(file->chart.path()).value_or("<no file>");
    received.push_back(std::move(r));
    return 0;
}

int save_chart(object_rec& widget, const std::string& file) {
    return replace_file(file, std::string("chart of ") + std::string(widget.object_name())) ? 0 : 1;
}

// A report screen in pixels: `widgets`, then the area `area` ending at pixel row `bottom`; its report "r" prints
// `print` once in its detail; `report` adds keys to the report and `format` to its format.
std::string pixel_report(const std::string& widgets, int bottom, const std::string& print = R"({area = "all"})",
                         const std::string& area = "all", const std::string& format = {},
                         const std::string& report = {}) {
    return "pixel_cell = [10, 20]\n" + widgets + "[[box]]\ntype = \"area\"\nname = \"" + area + "\"\npixels = [0, " +
           std::to_string(bottom) + ", 800, 0]\n[[report]]\nname = \"r\"\n" + report + "[[report.format]]\n" + format +
           "[[report.format.detail]]\ninstance = true\nprint = [" + print + "]\n";
}

class PicturesInReports : public ReportTest {
protected:
    PicturesInReports() {
        received.clear();
        rw_driver_register("recording", recording_driver);
        rw_chart_hook.save = save_chart;
        ScratchDirectory::write("logo.bmp", bmp_file(3, 2, 24, {}, std::vector<uint8_t>(18, 0x40)));
    }
    ~PicturesInReports() override { rw_chart_hook = {}; }
};

TEST_F(PicturesInReports, PicturesAndGraphsReachTheDriverOnce) {
    const std::string logo = directory.path() + "/logo.bmp";
    define_report("pictures", pixel_report(R"toml([[label]]
text = "Title"
pixels = [0, 0, 50, 20]
[[label]]
text = "logo"
active_pixmap = ')toml" + logo + R"toml('
pixels = [100, 0, 30, 40]
[[label]]
text = "logo again"
active_pixmap = ')toml" + logo + R"toml('
pixels = [200, 0, 30, 20]
[[box]]
name = "sales"
type = "chart"
pixels = [300, 0, 40, 40]
[[label]]
text = "End"
pixels = [0, 20, 30, 20]
)toml",
                                           60));
    ASSERT_EQ(sm_rw_runreport("pictures driver=recording"), 0) << sm_rw_error_message();
    std::vector<uint32_t> kinds;
    for (const Received& r : received) kinds.push_back(r.kind);
    EXPECT_THAT(kinds, ElementsAre(rw_item_flag::text, rw_item_flag::picture, rw_item_flag::picture,
                                   rw_item_flag::graph, rw_item_flag::text));
    // Both pictures are the one decoded file; the graph is its chart, saved for the driver.
    ASSERT_NE(received[1].picture, nullptr);
    EXPECT_EQ(received[1].picture, received[2].picture);
    EXPECT_EQ(received[1].picture_width, 3);
    EXPECT_EQ(received[3].file, "chart of sales");
    // The picture and the graph two lines high print once; "End" prints on the line below them.
    EXPECT_EQ(received[4].text, "End");
    EXPECT_EQ(received[4].position, received[0].position + 240);
}

TEST_F(PicturesInReports, AMissingPictureIsAnEmptyPictureAndAGraphWithoutChartHasNoFile) {
    rw_chart_hook.save = nullptr;
    define_report("missing", pixel_report(R"toml([[label]]
text = "logo"
active_pixmap = "no-such-picture.bmp"
pixels = [0, 0, 30, 20]
[[box]]
type = "chart"
pixels = [100, 0, 40, 20]
)toml",
                                          20));
    ASSERT_EQ(sm_rw_runreport("missing driver=recording"), 0) << sm_rw_error_message();
    ASSERT_EQ(received.size(), 2u);
    ASSERT_NE(received[0].picture, nullptr);
    EXPECT_EQ(received[0].picture_width, 0);
    EXPECT_EQ(received[1].file, "<no file>");
}

// A shrinking area gives up what its items leave empty of a line; without shrinking each line takes its whole
// height.
TEST_F(PicturesInReports, AShrinkingAreaGivesUpTheEmptyPartOfItsLines) {
    const auto report = [](bool shrink) {
        return pixel_report(R"toml([[label]]
text = "thin"
pixels = [0, 0, 40, 10]
[[label]]
text = "next"
pixels = [0, 20, 40, 20]
)toml",
                            40, std::string(R"({area = "all", area_shrink = )") + (shrink ? "true" : "false") + "}");
    };
    for (const bool shrink : {false, true}) {
        received.clear();
        define_report("shrinking", report(shrink));
        ASSERT_EQ(sm_rw_runreport("shrinking driver=recording"), 0) << sm_rw_error_message();
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[1].position - received[0].position, shrink ? 120 : 240) << shrink;
    }
}

// A shrinking page footer is measured as it prints: it ends at the foot of the page.
TEST_F(PicturesInReports, AShrinkingFooterIsMeasuredByPrintingIt) {
    define_report("footed", pixel_report(R"toml([[label]]
text = "body"
pixels = [0, 0, 40, 20]
[[box]]
type = "area"
name = "body"
pixels = [0, 20, 800, 0]
[[label]]
text = "thin"
pixels = [0, 40, 40, 10]
[[label]]
text = "next"
pixels = [0, 60, 40, 20]
)toml",
                                         80, R"({area = "body"})", "foot",
                                         "page_footer = [{area = \"foot\", area_shrink = true}]\n"));
    ASSERT_EQ(sm_rw_runreport("footed driver=recording lines=10"), 0) << sm_rw_error_message();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[2].text, "next");
    EXPECT_EQ(received[2].position - received[1].position, 120);
    EXPECT_EQ(received[2].position + 240, 10 * 240);
}

// A report laid out in pixels alone prints on devices of character cells too, each widget in the cell its pixels
// begin in.
TEST_F(PicturesInReports, PixelWidgetsPrintInTheirCellsAsText) {
    define_report("pixels", pixel_report(R"toml([[label]]
text = "thin"
pixels = [0, 0, 40, 10]
[[field]]
name = "amount"
length = 6
pixels = [50, 20, 60, 20]
)toml",
                                         40, R"({area = "all"})", "all", {}, "parameters = [\"amount\"]\n"));
    EXPECT_EQ(run_report("pixels(7)"), "thin\r\n     7\r\n");
    const std::string html = directory.path() + "/out.html";
    ASSERT_EQ(sm_rw_runreport(("pixels(7) driver=html overwrite output=" + html).c_str()), 0);
    EXPECT_THAT(read_file(html).value_or(""), testing::HasSubstr(">7</td>"));
}

}  // namespace
}  // namespace kov::test
