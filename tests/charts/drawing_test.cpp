#include <gtest/gtest.h>

#include <cmath>

#include "kovchart/chart_file.h"
#include "kovchart/drawing/render.h"
#include "kovchart/drawing/scale.h"

namespace kov::chart {
namespace {

// Checks that shapes and labels stay in the picture, and that labels keep apart.
class CheckingDevice final : public Device {
public:
    Point size() const override { return {500, 300}; }
    void fill(std::span<const Point> polygon, Color) override { check(polygon); }
    void stroke(std::span<const Point> path, Color, double) override { check(path); }
    double text_width(std::string_view text, const TextStyle& style) override {
        return static_cast<double>(text.size()) * style.height / 2;
    }
    void text(Point anchor, Align align, std::string_view text, const TextStyle& style) override {
        const double width = text_width(text, style);
        if (align == Align::start) anchor.x += width / 2;
        const Rect area =
            Rect::around(anchor, style.upwards ? Point{style.height, width} : Point{width, style.height}).inset(1);
        check(area.corners());
        for (const Rect& other : labels_) EXPECT_FALSE(other.overlaps(area)) << text;
        labels_.push_back(area);
    }

private:
    void check(std::span<const Point> points) const {
        for (const Point point : points) {
            EXPECT_TRUE(point.x >= -1 && point.x <= size().x + 1 && point.y >= -1 && point.y <= size().y + 1)
                << point.x << ", " << point.y;
        }
    }

    std::vector<Rect> labels_;
};

Chart chart_of(kc_type_rec type, std::string_view values) {
    Chart chart;
    chart.type = type;
    chart.titles[0] = {"A title that is far too long to fit into so small a picture as this one is, by any means", 50,
                       500, 900};
    for (const int style : {KC_STYLE_BAR, KC_STYLE_BAR, KC_STYLE_CURVE, KC_STYLE_TREND, KC_STYLE_AREA}) {
        Series& series = chart.series.emplace_back();
        series.values = series.x_values = parse_values(values);
        series.look.style = type.type == KC_XY ? KC_STYLE_CURVE : style;
        series.look.line_style = KC_LINE_DASH_DOT;
        series.value_location = KC_LABEL_OUT;
        series.legend = "Series";
    }
    chart.series.back().look.axis = KC_AXIS_Y2;
    for (Axis& axis : chart.axes) axis.title = "Axis";
    return chart;
}

TEST(ChartDrawing, AwkwardDataStaysInThePictureWithoutCollidingLabels) {
    std::string many;
    for (int value = 0; value < 300; ++value) many += std::to_string(value * value % 97) + " ";
    const kc_type_rec types[] = {{KC_PIE, 0, KC_VERTICAL, 0},
                                 {KC_PIE, 0, KC_VERTICAL, 1},
                                 {KC_BAR, KC_ABSOLUTE, KC_VERTICAL, 1},
                                 {KC_BAR, KC_PERCENT, KC_HORIZONTAL, 0},
                                 {KC_XY, 0, KC_VERTICAL, 0},
                                 {KC_HIGH_LOW, KC_STACK, KC_VERTICAL, 0}};
    for (const std::string& values :
         std::vector<std::string>{"", "5", "0 0", "7 7 7", "1 x 3", "1e308 -1e308 1e-320", "-4 0 9", many}) {
        for (const kc_type_rec& type : types) {
            for (const int scale : {KC_LINEAR, KC_COMMON_LOG}) {
                SCOPED_TRACE(values.substr(0, 20) + " type " + std::to_string(&type - types) + " scale " +
                             std::to_string(scale));
                Chart chart = chart_of(type, values);
                chart.axes[KC_AXIS_Y1].scale = scale;
                CheckingDevice device;
                render(chart, device);
            }
        }
    }
}

TEST(ChartDrawing, BarsAreAsLongAsTheirValues) {
    Chart chart;
    chart.series = {{.values = parse_values("10 x 30"), .x_values = {}, .legend = "Sales"}};
    CheckingDevice device;
    const std::vector<Region> bars = render(chart, device);
    ASSERT_EQ(bars.size(), 2U);
    const auto height = [](const Region& bar) { return bar.outline[2].y - bar.outline[0].y; };
    EXPECT_NEAR(height(bars[1]) / height(bars[0]), 3, 1e-6);
    EXPECT_EQ(bars[1].title, "Sales: 30");
}

TEST(ChartDrawing, TicksAreRound) {
    const auto labels = [](int scale, double least, double greatest) {
        Axis axis;
        axis.scale = scale;
        Extent extent;
        for (const double value : {least, greatest}) extent.include(value);
        const Scale chosen = Scale::of_values(axis, extent, 5);
        std::string text;
        for (const Tick& tick : chosen.ticks()) text += tick.label + " ";
        return text;
    };
    EXPECT_EQ(labels(KC_LINEAR, 0, 87), "0 20 40 60 80 100 ");
    EXPECT_EQ(labels(KC_LINEAR, -0.13, 0.29), "-0.2 -0.1 0 0.1 0.2 0.3 ");
    EXPECT_EQ(labels(KC_LINEAR, 0, 2e9), "0 500000000 1000000000 1500000000 2000000000 ");
    EXPECT_EQ(labels(KC_COMMON_LOG, 3, 1000), "1 10 100 1000 ");
}

TEST(ChartFile, ReopensIdenticallyAndRefusesDamage) {
    const std::string file = write_chart(chart_of({KC_BAR, KC_STACK, KC_HORIZONTAL, 1}, "1 x -2.5"));
    EXPECT_TRUE(file.starts_with(std::string("kovchartV1\n\0\0\0\1\0\0\0\2\0\0\0\2\0\0\0\1", 27)));
    EXPECT_EQ(write_chart(read_chart(file).value()), file);

    for (size_t at = 0; at < file.size(); at += 7) {
        std::string changed = file;
        changed[at] ^= 1;
        EXPECT_FALSE(read_chart(changed)) << at;
        EXPECT_FALSE(read_chart(file.substr(0, at))) << at;
    }
    Chart impossible;
    impossible.axes[0].minimum = NAN;
    EXPECT_FALSE(read_chart(write_chart(impossible)));
}

}  // namespace
}  // namespace kov::chart
