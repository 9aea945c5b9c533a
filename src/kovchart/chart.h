// Everything that describes a chart. The codes are those of <kov/chart_library.h>.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <kov/chart_library.h>

namespace kov::chart {

using Color = std::uint32_t;  // 0xRRGGBB
inline constexpr Color black = 0x000000;
inline constexpr Color white = 0xffffff;

// Sums and differences of values up to this stay finite.
inline constexpr double largest_value = 1e300;
inline constexpr int per_mille = 1000;
inline constexpr int label_text_size = 20;

// Nothing is a missing value.
using Values = std::vector<std::optional<double>>;

// Series n of a chart looks like entry n of the default series list until it is given a look of its own: each entry
// has its own colour, marker and line style, the list starting again after its last entry.
kc_series_rec default_series_look(int number);

struct Series {
    Values values;
    Values x_values;
    kc_series_rec look{KC_STYLE_BAR, 1, KC_LINE_SOLID, 1, KC_MARKER_NONE, KC_AXIS_Y1};
    int value_location = KC_LABEL_NONE;
    std::string legend;
};

struct Axis {
    std::string title;
    int title_location = KC_TITLE_ALONG_SIDE;
    int scale = KC_LINEAR;
    std::optional<double> minimum;
    std::optional<double> maximum;
    int location = KC_AT_EDGE;
    kc_ticks_rec ticks{0, 0, KC_TICK_OUT, KC_LINE_NONE, 1};
    std::vector<std::string> labels;
};

struct TextLine {
    std::string text;
    int size = label_text_size;
    int x = per_mille / 2;
    int y = per_mille;
};

struct Legend {
    kc_legend_rec place{KC_LEGEND_BESIDE, KC_RIGHT, KC_MIDDLE, 0, 0};
    std::string title;
    int text_size = label_text_size;
    int border_width = 0;
};

struct Pie {
    kc_pie_rec shape{per_mille / 2, per_mille / 2, 150, 0, KC_COUNTERCLOCKWISE};
    std::vector<std::string> labels;
    std::vector<kc_segment_rec> segments;
    int label_location = KC_LABEL_OUT;
    int value_location = KC_LABEL_OUT;
    int percent_location = KC_PERCENT_NONE;
};

struct Perspective {
    int horizontal_rotation = 30;
    int vertical_rotation = 20;
    int depth = 100;
};

struct Chart {
    Chart();
    // Black for a slot that does not exist.
    Color color(int slot) const;

    kc_type_rec type{KC_BAR, KC_ABSOLUTE, KC_VERTICAL, 0};
    std::vector<Color> colors;
    int foreground = 0;
    int background = 0;
    std::string face = "Arial";
    int text_style = 0;
    int text_size = label_text_size;
    std::array<TextLine, 2> titles;
    Legend legend;
    Perspective perspective;
    std::vector<Series> series;
    std::array<Axis, KC_AXIS_COUNT> axes;
    Pie pie;
};

// Points without a marker could not be seen.
inline int marker_of(const kc_series_rec& look) {
    return look.style == KC_STYLE_POINT && look.marker == KC_MARKER_NONE ? KC_MARKER_DOT : look.marker;
}

// Numbers separated by blanks.
Values parse_values(std::string_view text);
// Texts separated by '|'; none for an empty text.
std::vector<std::string> parse_labels(std::string_view text);
// A value as labels show it: up to eight significant digits, with an exponent only when it is very large or small.
std::string value_text(double value);

}  // namespace kov::chart
