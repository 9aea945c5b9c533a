// What each chart property is: its tag in the stored form, its kind, its default and the values that it takes.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "runtime/flags.h"

namespace kov {

enum class ChartTag : std::uint8_t {
    x_value_source = 1,
    value_source,
    chart_type = 6,
    bar_chart_type,
    chart_3d,
    orientation,
    title,
    subtitle,
    legend,
    xy_style,
    bar_style,
    line_style,
    point_marker,
    line_width,
    y_axis,
    seg_label_source,
    seg_style_source,
    pie_start_angle,
    pie_direction,
    pie_x_position,
    pie_y_position,
    pie_diameter,
    seg_label_location,
    seg_percent_location,
    seg_value_location,
    axis_minimum,
    axis_maximum,
    axis_scale,
    axis_location,
    axis_label,
    axis_label_location,
    tick_major_increment,
    tick_minor_increment,
    tick_style,
    tick_grid_style,
    tick_width,
    tick_label_source,
    legend_title,
    legend_border_width,
    legend_placement,
    legend_in_data_space,
    legend_x_location,
    legend_y_location,
    legend_x_position,
    legend_y_position,
    legend_x_anchor,
    legend_y_anchor,
    horiz_rotation,
    vert_rotation,
    depth,
    data_value_location,
    text_size,
    title_text_size,
    subtitle_text_size,
    legend_text_size,
    data_basic_color,
};
inline constexpr int chart_tag_limit = static_cast<int>(ChartTag::data_basic_color) + 1;

inline constexpr int chart_max_data_sets = 12;
inline constexpr int chart_axis_count = 3;
inline constexpr int chart_price_series = 4;  // of a high/low chart; those after them are bars
inline constexpr int unset_chart_code = -2;

// A coded value: as it is stored, as the property interface shows it, and as the chart library takes it.
struct ChartChoice {
    int code;
    int value;
    int library;
    bool settable = true;
};

enum class ChartType : std::uint8_t { pie = 0x1, bar = 0x2, xy = 0x4, high_low = 0x8 };
enum class ChartShape : std::uint8_t { single, per_series, per_axis };

// What a text must be.
struct ChartTextRule {
    enum class Kind : std::uint8_t { any, source, whole_number, number_in_range, number, positive_number };
    Kind kind = Kind::any;
    int lowest = 0;
    int highest = 0;
};

struct ChartDescriptor {
    bool is_coded() const { return !choices.empty(); }
    const ChartChoice* choice_with_code(int code) const;
    const ChartChoice* choice_with_value(int value) const;
    int default_code(int index) const;

    ChartTag tag;
    ChartShape shape;
    Flags<ChartType> applies_to;
    std::string_view default_text = {};
    ChartTextRule rule = {};
    std::span<const ChartChoice> choices = {};  // the first is the default
};

// In the order of the stored form.
std::span<const ChartDescriptor> chart_descriptors();
// Null for an unknown tag.
const ChartDescriptor* chart_descriptor(ChartTag tag);

// The values of `seg_style_source` count from this code.
inline constexpr int first_segment_style_code = 34;

}  // namespace kov
