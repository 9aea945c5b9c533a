#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <tuple>
#include <vector>

#include <kov/chart.h>
#include <kov/chart_library.h>
#include <kov/dialogs.h>
#include <kov/mswin.h>
#include <kov/presentation.h>

#include "kovchart/chart_file.h"
#include "objects/properties.h"
#include "px/input/callback.h"
#include "px/presentation_test.h"
#include "px/widgets/chart.h"
#include "runtime/display_hook.h"
#include "runtime/file_name.h"
#include "runtime/format.h"
#include "runtime/os.h"
#include "runtime/scope_guard.h"
#include "support/paths.h"
#include "support/screens.h"
#include "support/session_test.h"
#include "support/windows/desktop.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"
#include "widgets/chart/chart_setup.h"
#include "widgets/chart/chart_window.h"
#include "widgets/chart/library.h"
#include "widgets/graphs/graph.h"
#include "widgets/install.h"

namespace kov::test {
namespace {

using namespace std::string_literals;

constexpr const char* bar_chart = R"(
    title = "charts"
    [[field]]
    name = "amount"
    elements = 3
    length = 5
    text = ["2", "5", "9"]
    [[box]]
    type = "chart"
    name = "sales"
    line = 4
    lines = 12
    columns = 50
    chart_type = "PV_BAR"
    value_source = ["amount"]
    data_basic_color = [4]
)";

class ChartFiles : public SessionTest {
protected:
    ChartFiles() { os::set_environment("KOVCHARTDIR", dist_dir() + "/config"); }

    std::string dumped(const std::string& device) {
        EXPECT_EQ(chart_dump(*obj_from_id(chart), device, "dump"), 0);
        return read_file("dump").value_or("");
    }

    ScratchDirectory directory;
    screen_rec& screen = open_screen(bar_chart);
    ObjectId chart = obj_widget_id_by_name(current_screen_id, "sales");
};

TEST_F(ChartFiles, EveryPropertyChangesThePicture) {
    const struct {
        int property;
        int index;
        PropValue value;
    } steps[] = {
        {PR_TITLE, 0, "T"s},
        {PR_SUBTITLE, 0, "S"s},
        {PR_TEXT_SIZE, 0, 3},
        {PR_TITLE_TEXT_SIZE, 0, 6},
        {PR_SUBTITLE_TEXT_SIZE, 0, 2},
        {PR_VALUE_SOURCE, 2, "=4 1 6"s},
        {PR_BAR_CHART_TYPE, 0, PV_STACK},
        {PR_BAR_CHART_TYPE, 0, PV_100},
        {PR_BAR_CHART_TYPE, 0, PV_STEP},
        {PR_BAR_CHART_TYPE, 0, PV_OVERLAP},
        {PR_BAR_STYLE, 2, PV_CURVE},
        {PR_LINE_STYLE, 2, PV_DOTTED},
        {PR_LINE_WIDTH, 2, 3},
        {PR_POINT_MARKER, 2, PV_STAR},
        {PR_Y_AXIS, 2, PV_Y2},
        {PR_DATA_VALUE_LOCATION, 1, PV_IN},
        {PR_DATA_BASIC_COLOR, 2, 133},
        {PR_LEGEND, 1, "L"s},
        {PR_LEGEND_TITLE, 0, "K"s},
        {PR_LEGEND_TEXT_SIZE, 0, 3},
        {PR_LEGEND_BORDER_WIDTH, 0, 2},
        {PR_LEGEND_PLACEMENT, 0, PV_POSITION},
        {PR_LEGEND_PLACEMENT, 0, PV_LOCATION},
        {PR_LEGEND_X_LOCATION, 0, PV_LEFT},
        {PR_LEGEND_Y_LOCATION, 0, PV_TOP},
        {PR_LEGEND_IN_DATA_SPACE, 0, PV_YES},
        {PR_Y_AXIS_MINIMUM, 0, -2},
        {PR_Y_AXIS_MAXIMUM, 0, 20},
        {PR_Y2_AXIS_SCALE, 0, PV_COMMON_LOG},
        {PR_X_AXIS_LOCATION, 0, PV_ZERO},
        {PR_Y_AXIS_LABEL, 0, "Y"s},
        {PR_Y_AXIS_LABEL_LOCATION, 0, PV_TOP},
        {PR_Y_TICK_MAJOR_INCREMENT, 0, 7},
        {PR_Y_TICK_MINOR_INCREMENT, 0, 1},
        {PR_X_TICK_STYLE, 0, PV_BOTH},
        {PR_X_TICK_GRID_STYLE, 0, PV_DASHED},
        {PR_X_TICK_WIDTH, 0, 3},
        {PR_X_TICK_LABEL_SOURCE, 0, "=a b c"s},
        {PR_ORIENTATION, 0, PV_HORIZONTAL},
        {PR_CHART_3D, 0, PV_YES},
        {PR_HORIZ_ROTATION, 0, 10},
        {PR_VERT_ROTATION, 0, 40},
        {PR_DEPTH, 0, 20},
        {PR_CHART_TYPE, 0, PV_HIGH_LOW},
        {PR_CHART_TYPE, 0, PV_XY_PLOT},
        {PR_X_VALUE_SOURCE, 1, "=1 5 6"s},
        {PR_XY_STYLE, 1, PV_POINT},
        {PR_CHART_TYPE, 0, PV_PIE},
        {PR_SEG_LABEL_SOURCE, 0, "=a b c"s},
        {PR_SEG_LABEL_LOCATION, 0, PV_LEGEND},
        {PR_SEG_STYLE_SOURCE, 0, "=0 1"s},
        {PR_PIE_START_ANGLE, 0, 90},
        {PR_PIE_DIRECTION, 0, PV_CLOCKWISE},
        {PR_PIE_X_POSITION, 0, 40},
        {PR_PIE_Y_POSITION, 0, 40},
        {PR_PIE_DIAMETER, 0, 60},
        {PR_SEG_PERCENT_LOCATION, 0, PV_IN},
        {PR_SEG_VALUE_LOCATION, 0, PV_NONE},
        {PR_BOLD, 0, PV_YES},
    };
    std::string before = dumped("eps");
    for (const auto& [property, index, value] : steps) {
        ASSERT_EQ(prop_store({chart, property, 0, index}, value), 0) << prop_name_of(property);
        const std::string after = dumped("eps");
        EXPECT_TRUE(std::exchange(before, after) != after) << prop_name_of(property);
    }
}

TEST_F(ChartFiles, AnEmptySeriesTakesItsEntryOfTheDefaultSeriesList) {
    ASSERT_EQ(prop_store({chart, PR_VALUE_SOURCE, 0, 2}, "=4 1 6"s), 0);
    ASSERT_EQ(prop_store({chart, PR_VALUE_SOURCE, 0, 3}, "="s), 0);
    ASSERT_EQ(prop_store({chart, PR_LEGEND, 0, 3}, "none yet"s), 0);
    const std::optional<chart::Chart> saved = chart::read_chart(dumped("kovchartV"));
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->series.size(), 3U);
    const auto look = [](const kc_series_rec& look) {
        return std::tuple(look.style, look.color, look.line_style, look.line_width, look.marker, look.axis);
    };
    EXPECT_EQ(look(saved->series[2].look), look(chart::default_series_look(3)));
    EXPECT_EQ(saved->series[2].legend, "none yet");
    EXPECT_NE(saved->series[2].look.color, saved->series[0].look.color);
    EXPECT_NE(saved->series[2].look.color, saved->series[1].look.color);

    std::set<std::tuple<int, int, int>> entries;
    for (int number = 1; number <= KC_MAX_SERIES; ++number) {
        const kc_series_rec entry = chart::default_series_look(number);
        entries.emplace(entry.color, entry.marker, entry.line_style);
        EXPECT_NE(saved->color(entry.color), saved->color(0)) << "the background";
    }
    EXPECT_EQ(entries.size(), size_t{KC_MAX_SERIES});
}

TEST_F(ChartFiles, AFaceOutsideTheFontTableIsAskedForOnlyUnderWindows) {
    const std::string standard = dumped("eps");
    ASSERT_EQ(prop_store({chart, PR_FONT_NAME}, "Courier New-10"s), 0);
    EXPECT_TRUE(dumped("eps") == standard) << "no interface: the face is not the library's to find";

    static DisplayHook outer = nullptr;
    static int answer = 0;
    outer = display_hook;
    const ScopedValue windows(
        display_hook, +[](unsigned code, int argument, void* data) {
            if (code == PX_EV_FORWARD_C17.code) return answer;
            return outer ? outer(code, argument, data) : 0;
        });
    for (const int kind : {1, 3}) {
        answer = kind;
        EXPECT_EQ(dumped("eps") == standard, kind != 3) << kind;
    }
}

TEST_F(ChartFiles, ASavedChartDrawsTheSameAndAFailedOpenIsReported) {
    const std::string direct = dumped("eps");
    directory.write("saved", dumped("kovchartV"));
    ASSERT_EQ(chart_file_draw("saved", chart_file_format, "eps", "again"), 0);
    EXPECT_TRUE(read_file("again") == direct);

    prop_store({chart, PR_TITLE}, "Changed"s);
    EXPECT_EQ(chart_set_source_file(*obj_from_id(chart), "saved", "other"), chart_unknown_format);
    ASSERT_EQ(chart_set_source_file(*obj_from_id(chart), "saved", chart_file_format), 0);
    EXPECT_TRUE(dumped("eps") == direct);

    ASSERT_EQ(chart_image_draw("saved", 300, 200, true, "chart.gif"), 0);
    EXPECT_TRUE(read_file("chart.gif")->starts_with("GIF89a\x2c\1\xc8"));
    ASSERT_EQ(kc_export_image_map("chart.gif"), 0);
    EXPECT_NE(read_file("chart.map")->find("title=\"9\""), std::string::npos);
    // Any other name is exported from its own folder, also one named with letters of the code page.
    ASSERT_TRUE(CreateDirectoryA("Pl\x80n \xE9", nullptr));
    const std::optional<std::string> before = os::current_directory();
    ASSERT_EQ(chart_image_map_draw("saved", "Pl\x80n \xE9\\chart.html", 300, 200, false), 0);
    EXPECT_EQ(os::current_directory(), before);
    EXPECT_NE(read_file("Pl\x80n \xE9\\chart.map").value_or("").find("title=\"9\""), std::string::npos);
    EXPECT_EQ(chart_image_draw("chart.gif", 300, 200, false, "never.gif"), -KC_E_DAMAGED);
    EXPECT_FALSE(file_exists("never.gif"));
}

TEST_F(ChartFiles, TheHookEndsTheLibraryAndStartsItAgain) {
    wc_install_charts();
    ASSERT_TRUE(chart_hook.start());
    chart_hook.end();
    EXPECT_FALSE(chart_hook.runs());
    EXPECT_EQ(chart_dump(*obj_from_id(chart), "eps", "dump"), 0);
    EXPECT_TRUE(chart_hook.runs());
    chart_hook.end();
    EXPECT_TRUE(chart_hook.start());
}

TEST_F(ChartFiles, WithoutGraphFilesTheLibraryNeverStarts) {
    static std::string log;
    sm_err_print_set_hook([](const char* text, int) {
        log += std::string(text) + "\n";
        return 1;
    });
    os::set_environment("KOVCHARTDIR", directory.path());
    EXPECT_FALSE(chart_library_start(ChartLibraryMode::start));
    EXPECT_NE(log.find("sm_ChartWarning: probably due to missing graph files in $PATH"), std::string::npos) << log;

    os::set_environment("KOVCHARTDIR", dist_dir() + "/config");
    EXPECT_FALSE(chart_library_start(ChartLibraryMode::start));
    EXPECT_EQ(chart_dump(*obj_from_id(chart), "eps", "dump"), chart_failed);
    sm_err_print_set_hook(nullptr);
}

// The run-time names the directory of its graph files with a separator at its end, and in the long form where the
// installation is in a folder that no drive shows (under Wine) or deeper than the usual form reaches.
TEST_F(ChartFiles, TheLibraryFindsItsFilesWhereverTheInstallationIs) {
    const std::string long_form(long_form_prefix);
    os::set_environment("KOVCHARTDIR", long_form + os::full_path(dist_dir() + "/config") + "\\");
    EXPECT_EQ(kc_begin(), 0);
    EXPECT_EQ(kc_end(), 0);

    constexpr int levels = 6;
    // The names are plain ASCII.
    const auto wide = [&](const std::string& path) {
        const std::string named = long_form + path;
        return std::wstring(named.begin(), named.end());
    };
    std::vector<std::string> deeper{os::full_path(directory.path())};
    for (int level = 0; level < levels; ++level) {
        deeper.push_back(deeper.back() + "\\" + std::string(50, 'd'));
        ASSERT_TRUE(CreateDirectoryW(wide(deeper.back()).c_str(), nullptr)) << deeper.back();
    }
    const std::wstring capabilities = wide(deeper.back() + "\\chartcap");
    CloseHandle(CreateFileW(capabilities.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr));
    const ScopeExit remove([&] {
        DeleteFileW(capabilities.c_str());
        for (; deeper.size() > 1; deeper.pop_back()) RemoveDirectoryW(wide(deeper.back()).c_str());
    });
    os::set_environment("KOVCHARTDIR", deeper.back());
    EXPECT_EQ(kc_begin(), 0) << deeper.back().size();
    EXPECT_EQ(kc_end(), 0);
}

// The chart's text in a window keeps its size as the window grows, as the screen's own text does; what it draws grows.
// In a window too small for it, the text shrinks with the window, down to half its size.
TEST_F(ChartFiles, ItsTextInAWindowKeepsItsSizeAsTheWindowGrowsAndShrinksInASmallOne) {
    ASSERT_EQ(prop_store({chart, PR_TITLE, 0, 0}, "HIH"s), 0);
    ASSERT_TRUE(chart_library_start(ChartLibraryMode::start));
    // How many rows of the picture the title's letters take, from the first row from the top that is not all
    // background.
    const auto title_height = [&](int width, int height) {
        const Picture picture = Picture::drawn(width, height, [&](HDC dc) {
            ASSERT_EQ(chart_draw_setup(*object_cast<box_rec>(obj_from_id(chart))), 0);
            ASSERT_EQ(kc_window_device(dc, width, height), 0);
            ASSERT_EQ(kc_draw(), 0);
        });
        const COLORREF background = picture.at({0, 0});
        const auto is_drawn = [&](int y) {
            for (int x = 0; x < width; ++x) {
                if (picture.at({x, y}) != background) return true;
            }
            return false;
        };
        int top = 0;
        while (top < height && !is_drawn(top)) ++top;
        int bottom = top;
        while (bottom < height && is_drawn(bottom)) ++bottom;
        return bottom - top;
    };
    const int usual = title_height(400, 300);
    EXPECT_GT(usual, 5);
    EXPECT_EQ(title_height(1200, 900), usual);
    const int half = title_height(200, 150);
    EXPECT_LT(half, usual);
    EXPECT_NEAR(half, usual / 2, 2);
    EXPECT_EQ(title_height(120, 90), half) << "no smaller than half";
}

TEST_F(ChartFiles, TheMetafilePlaysUnderGdi) {
    constexpr size_t placeable_header = 22;
    const std::string records = dumped("wmf").substr(placeable_header);
    const HMETAFILE metafile =
        SetMetaFileBitsEx(static_cast<UINT>(records.size()), reinterpret_cast<const BYTE*>(records.data()));
    const Picture picture = Picture::drawn(300, 200, [&](HDC dc) {
        SetMapMode(dc, MM_ANISOTROPIC);
        SetViewportExtEx(dc, 300, 200, nullptr);
        EXPECT_TRUE(PlayMetaFile(dc, metafile));
    });
    DeleteMetaFile(metafile);
    EXPECT_GT(picture.count(RGB(168, 0, 0)), 5000);
}

using ChartSync = PresentationTest;

TEST_F(ChartSync, ChangingTheArrayRedrawsTheChartOncePerSynchronisation) {
    static int drawn = 0;
    chart_hook = {
        .start = [] { return true; }, .draw_setup = [](box_rec&) { ++drawn; }, .refresh_bound = chart_refresh_bound};
    open_form(bar_chart);
    px_sync();
    ASSERT_GT(drawn, 0);

    drawn = 0;
    for (const char* value : {"7", "1", "4"}) {
        for (int occurrence = 1; occurrence <= 3; ++occurrence) sm_i_putfield("amount", occurrence, value);
    }
    EXPECT_EQ(drawn, 0) << "nothing is drawn before the synchronisation";
    px_sync();
    EXPECT_EQ(drawn, 1);
    px_sync();
    EXPECT_EQ(drawn, 1) << "an unchanged chart is not drawn again";
    sm_i_putfield("amount", 2, "8");
    px_sync();
    EXPECT_EQ(drawn, 2);
}

// The Windows shell and its widgets in this process, under a screen manager whose input comes from the shell.
class ShellWindows {
protected:
    ShellWindows() {
        sm_px_mw_setup("");
        widgets_install();
        sm_px_setup(nullptr, nullptr);
    }
};

class ChartShell : public testing::Test, protected ShellWindows, protected Session {
protected:
    ChartShell() {
        rt_platform_hook = px_input_callback;
        os::set_environment("KOVCHARTDIR", dist_dir() + "/config");
    }

    static int red(HWND window) { return Picture::of_client(window).count(RGB(128, 0, 0)); }
};

TEST_F(ChartShell, ACopyIsMadeAgainOnlyOfAChartThatHasBeenDrawn) {
    // Until the library runs, nothing asks for the chart to be drawn.
    const auto start = std::exchange(chart_hook.start, [] { return false; });
    open_form(bar_chart);
    px_sync();
    px_widget_rec& widget =
        *px_widget_rec_of_object(*object_cast<box_rec>(obj_from_id(obj_widget_id_by_name(current_screen_id, "sales"))));
    const HWND window = wc_graph_of(&widget)->window;
    ASSERT_NE(window, nullptr);
    // The frame shows only once the dialogue runs; the chart's window only once it is drawn.
    for (HWND shown = window; shown; shown = GetParent(shown)) ShowWindow(shown, SW_SHOWNA);
    UpdateWindow(GetAncestor(window, GA_ROOT));
    pump_messages();

    px_send(PX_OP_CHART_PAINT, 0, widget);
    EXPECT_FALSE(GetUpdateRect(window, nullptr, FALSE)) << "there is no picture yet to copy";

    chart_hook.start = start;
    ASSERT_TRUE(chart_hook.start());
    chart_hook.draw_setup(*widget.widget);
    px_send(PX_OP_CHART_PAINT, 1, widget);
    pump_messages();
    ASSERT_GT(red(window), 1000);

    // Something has painted over the chart without asking for it to be painted again.
    const HDC dc = GetDC(window);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    ReleaseDC(window, dc);
    ASSERT_EQ(red(window), 0);

    px_send(PX_OP_CHART_PAINT, 0, widget);
    pump_messages();
    EXPECT_GT(red(window), 1000) << "the picture drawn before is copied again";
    // The shell's start-up notices wait for a drain; shown at the stop, they would ask for an OK that nobody gives.
    px_send(PX_OP_PROCESS_MESSAGES, false);
}

using ChartWindow = KovrunTest;

TEST_F(ChartWindow, FollowsItsArray) {
    start(bar_chart);
    const HWND form = screen("charts");
    ASSERT_NE(form, nullptr);
    const auto red = [&] { return Picture::of_screen(form).count(RGB(128, 0, 0)); };
    ASSERT_TRUE(wait_until([&] { return red() > 1000; }));

    const int before = red();
    type_text("\t\t900");
    EXPECT_TRUE(wait_until([&] { return red() > 1000 && red() < before * 3 / 4; }));
}

// Twelve charts of every type and look, from arrays, four to a row, and a key that changes the arrays.
std::string every_chart_type() {
    const struct {
        const char* title;
        const char* look;
    } types[] = {
        {"pie", "chart_type = 'PV_PIE'\nseg_label_source = 'month'"},
        {"pie 3-D", "chart_type = 'PV_PIE'\nchart_3d = 'PV_YES'"},
        {"absolute", "chart_type = 'PV_BAR'"},
        {"stack", "chart_type = 'PV_BAR'\nbar_chart_type = 'PV_STACK'"},
        {"step", "chart_type = 'PV_BAR'\nbar_chart_type = 'PV_STEP'"},
        {"100", "chart_type = 'PV_BAR'\nbar_chart_type = 'PV_100'"},
        {"overlap", "chart_type = 'PV_BAR'\nbar_chart_type = 'PV_OVERLAP'"},
        {"horizontal", "chart_type = 'PV_BAR'\norientation = 'PV_HORIZONTAL'"},
        {"bar 3-D", "chart_type = 'PV_BAR'\nchart_3d = 'PV_YES'"},
        {"xy", "chart_type = 'PV_XY_PLOT'\nx_value_source = ['at']"},
        {"high/low", "chart_type = 'PV_HIGH_LOW'"},
        {"xy 3-D",
         "chart_type = 'PV_XY_PLOT'\nx_value_source = ['at']\norientation = 'PV_HORIZONTAL'\nchart_3d = 'PV_YES'"},
    };
    std::string toml = R"(
title = "every type"
lines = 38
columns = 120
kpl = '''
proc change
    high[2] = high[2] + 100
    low[5] = 20
    return 0
'''
keys = {PF2 = "^change"}
)";
    const char* const arrays[][7] = {{"high", "120", "135", "150", "90", "210", "175"},
                                     {"low", "80", "95", "130", "85", "160", "140"},
                                     {"close", "100", "115", "140", "88", "185", "160"},
                                     {"open", "90", "100", "135", "87", "170", "150"},
                                     {"at", "1", "2", "4", "5", "7", "9"},
                                     {"month", "Jan", "Feb", "Mar", "Apr", "May", "Jun"}};
    for (size_t index = 0; index < std::size(arrays); ++index) {
        const auto& values = arrays[index];
        toml += format_text("[[field]]\nname = '%s'\nline = 31\ncolumn = %d\nelements = 6\nlength = 5\ntext = [",
                            values[0], static_cast<int>(index) * 8);
        for (int value = 1; value <= 6; ++value) toml += format_text("'%s',", values[value]);
        toml += "]\n";
    }
    for (size_t index = 0; index < std::size(types); ++index) {
        const bool pie = index < 2, high_low = std::string_view(types[index].title) == "high/low";
        toml += format_text(
            "[[box]]\ntype = 'chart'\nname = 'chart%d'\ntitle = '%s'\n%s\nline = %d\ncolumn = %d\n"
            "lines = 9\ncolumns = 29\nvalue_source = [%s]\n%s\n",
            static_cast<int>(index), types[index].title, types[index].look, static_cast<int>(index / 4) * 10,
            static_cast<int>(index % 4) * 30,
            pie        ? "'high'"
            : high_low ? "'high', 'low', 'close', 'open'"
                       : "'high', 'low'",
            std::string_view(types[index].look).find("PV_BAR") != std::string_view::npos
                ? "x_tick_label_source = 'month'"
                : "");
    }
    return toml;
}

TEST_F(ChartWindow, DrawsEveryTypeFromArraysAndFollowsThemAll) {
    start(every_chart_type(), "FrameTitle=test\nStartupState=Maximized");
    const HWND form = screen("every type");
    ASSERT_NE(form, nullptr);
    std::vector<HWND> charts;
    ASSERT_TRUE(wait_until([&] { return (charts = child_windows(form, "graphchart")).size() == 12; }));

    // The first series, or the first segment of a pie, has the first colour of the palette.
    constexpr COLORREF first_series = RGB(0, 0, 128);
    constexpr int thin_line = 60;
    std::vector<Picture> drawn(charts.size());
    ASSERT_TRUE(wait_until([&] {
        for (size_t index = 0; index < charts.size(); ++index) drawn[index] = Picture::of_screen(charts[index]);
        return std::ranges::all_of(drawn,
                                   [&](const Picture& picture) { return picture.count(first_series) > thin_line; });
    }));

    press_key(VK_F2);
    for (size_t index = 0; index < charts.size(); ++index) {
        EXPECT_TRUE(wait_until([&] {
            const Picture now = Picture::of_screen(charts[index]);
            return now.count(first_series) > thin_line && now != drawn[index];
        })) << "chart "
            << index;
    }
}

}  // namespace
}  // namespace kov::test
