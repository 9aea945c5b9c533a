#include "widgets/chart/properties/descriptors.h"

#include <algorithm>

#include <kov/chart.h>
#include <kov/chart_library.h>

namespace kov {
namespace {

using Choices = std::span<const ChartChoice>;
constexpr bool stored_only = false;

constexpr ChartChoice chart_types[] = {
    {1, PV_PIE, KC_PIE}, {2, PV_BAR, KC_BAR}, {3, PV_XY_PLOT, KC_XY}, {4, PV_HIGH_LOW, KC_HIGH_LOW}};
constexpr ChartChoice bar_types[] = {{11, PV_ABSOLUTE, KC_ABSOLUTE},     {12, PV_STACK, KC_STACK},
                                     {13, 13, KC_FLOATING, stored_only}, {14, PV_STEP, KC_STEP},
                                     {15, PV_100, KC_PERCENT},           {16, PV_OVERLAP, KC_OVERLAP}};
constexpr ChartChoice orientations[] = {{18, PV_VERTICAL, KC_VERTICAL}, {17, PV_HORIZONTAL, KC_HORIZONTAL}};
constexpr ChartChoice three_d[] = {{19, PV_NO, 0}, {20, PV_YES, 1}};
constexpr ChartChoice directions[] = {{33, PV_COUNTERCLOCKWISE, KC_COUNTERCLOCKWISE}, {32, PV_CLOCKWISE, KC_CLOCKWISE}};
constexpr ChartChoice segment_labels[] = {{23, PV_OUT, KC_LABEL_OUT},
                                          {24, PV_LEGEND, KC_LABEL_LEGEND},
                                          {21, 21, KC_LABEL_NONE, stored_only},
                                          {22, PV_IN, KC_LABEL_IN, stored_only}};
constexpr ChartChoice segment_percents[] = {{25, PV_NONE, KC_PERCENT_NONE},
                                            {26, 26, KC_PERCENT_LEGEND, stored_only},
                                            {27, PV_IN, KC_PERCENT_IN},
                                            {28, PV_OUT, KC_PERCENT_OUT}};
constexpr ChartChoice segment_values[] = {
    {31, PV_OUT, KC_LABEL_OUT}, {29, PV_NONE, KC_LABEL_NONE}, {30, PV_IN, KC_LABEL_IN}};
constexpr ChartChoice bar_styles[] = {{38, PV_BAR, KC_STYLE_BAR},     {39, PV_LINE, KC_STYLE_LINE},
                                      {40, PV_POINT, KC_STYLE_POINT}, {42, PV_CURVE, KC_STYLE_CURVE},
                                      {41, PV_TREND, KC_STYLE_TREND}, {43, PV_AREA, KC_STYLE_AREA}};
constexpr Choices xy_styles = Choices(bar_styles).subspan(1, 3);
constexpr ChartChoice line_styles[] = {{45, PV_SOLID, KC_LINE_SOLID},         {44, PV_NONE, KC_LINE_NONE},
                                       {46, PV_DASHED, KC_LINE_DASHED},       {47, PV_DOTTED, KC_LINE_DOTTED},
                                       {48, PV_LONG_DASH, KC_LINE_LONG_DASH}, {49, PV_DASH_DOT, KC_LINE_DASH_DOT}};
constexpr ChartChoice markers[] = {{50, PV_NONE, KC_MARKER_NONE},
                                   {51, PV_DOT, KC_MARKER_DOT},
                                   {52, PV_PLUS, KC_MARKER_PLUS},
                                   {53, PV_STAR, KC_MARKER_STAR},
                                   {54, PV_O, KC_MARKER_O},
                                   {55, PV_X, KC_MARKER_X},
                                   {56, PV_SQUARE, KC_MARKER_SQUARE},
                                   {57, PV_DIAMOND, KC_MARKER_DIAMOND},
                                   {58, PV_TRIANGLE, KC_MARKER_TRIANGLE},
                                   {59, PV_CIRCLE, KC_MARKER_CIRCLE},
                                   {60, PV_FILLED_SQUARE, KC_MARKER_FILLED_SQUARE},
                                   {61, PV_FILLED_DIAMOND, KC_MARKER_FILLED_DIAMOND},
                                   {62, PV_FILLED_TRIANGLE, KC_MARKER_FILLED_TRIANGLE},
                                   {63, PV_FILLED_CIRCLE, KC_MARKER_FILLED_CIRCLE}};
constexpr ChartChoice y_axes[] = {{64, PV_Y1, KC_AXIS_Y1}, {65, PV_Y2, KC_AXIS_Y2}};
constexpr ChartChoice data_values[] = {
    {66, PV_NONE, KC_LABEL_NONE}, {67, PV_IN, KC_LABEL_IN}, {68, PV_OUT, KC_LABEL_OUT}};
constexpr ChartChoice axis_titles[] = {
    {69, PV_ALONG_SIDE, KC_TITLE_ALONG_SIDE}, {70, PV_DOWN_SIDE, KC_TITLE_DOWN_SIDE}, {71, PV_TOP, KC_TITLE_TOP}};
constexpr ChartChoice scales[] = {
    {72, PV_LINEAR, KC_LINEAR}, {73, PV_COMMON_LOG, KC_COMMON_LOG}, {74, 74, KC_NATURAL_LOG, stored_only}};
constexpr ChartChoice axis_places[] = {{75, PV_EDGE, KC_AT_EDGE},
                                       {76, PV_OPPOSITE_EDGE, KC_AT_OPPOSITE_EDGE},
                                       {77, PV_ZERO, KC_AT_ZERO},
                                       {78, PV_NONE, KC_AT_NONE}};
constexpr ChartChoice tick_styles[] = {
    {81, PV_OUT, KC_TICK_OUT}, {79, PV_NONE, KC_TICK_NONE}, {80, PV_IN, KC_TICK_IN}, {82, PV_BOTH, KC_TICK_BOTH}};
constexpr ChartChoice grid_styles[] = {{83, PV_NONE, KC_LINE_NONE},
                                       {84, PV_SOLID, KC_LINE_SOLID},
                                       {85, PV_DASHED, KC_LINE_DASHED},
                                       {86, PV_DOTTED, KC_LINE_DOTTED}};
constexpr ChartChoice placements[] = {{89, PV_DEFAULT_PLACEMENT, KC_LEGEND_BESIDE},
                                      {87, PV_LOCATION, KC_LEGEND_BESIDE},
                                      {88, PV_POSITION, KC_LEGEND_AT_POSITION},
                                      {90, PV_NONE, KC_LEGEND_NONE}};
constexpr ChartChoice in_data_space[] = {{92, PV_NO, KC_LEGEND_BESIDE}, {91, PV_YES, KC_LEGEND_IN_DATA}};
constexpr ChartChoice x_locations[] = {{95, PV_RIGHT, KC_RIGHT}, {93, PV_LEFT, KC_LEFT}, {94, PV_CENTER, KC_CENTER}};
constexpr ChartChoice y_locations[] = {{97, PV_MIDDLE, KC_MIDDLE}, {96, PV_TOP, KC_TOP}, {98, PV_BOTTOM, KC_BOTTOM}};
constexpr ChartChoice x_anchors[] = {{100, PV_CENTER, KC_CENTER}, {99, PV_LEFT, KC_LEFT}, {101, PV_RIGHT, KC_RIGHT}};
constexpr ChartChoice y_anchors[] = {{103, PV_MIDDLE, KC_MIDDLE}, {102, PV_TOP, KC_TOP}, {104, PV_BOTTOM, KC_BOTTOM}};
// The sixteen basic colours, with the library's slot of each.
constexpr ChartChoice colors[] = {{0, 0, 8},      {1, 1, 4},      {2, 2, 2},      {3, 3, 6},
                                  {4, 4, 1},      {5, 5, 5},      {6, 6, 12},     {7, 7, 16},
                                  {128, 128, 17}, {129, 129, 13}, {130, 130, 11}, {131, 131, 15},
                                  {132, 132, 10}, {133, 133, 14}, {134, 134, 3},  {135, 135, 7}};

using enum ChartTextRule::Kind;
constexpr ChartTextRule percentage{number_in_range, 0, 100};
constexpr ChartTextRule width{whole_number, 1, 100};
constexpr ChartTextRule rotation{whole_number, 0, 90};

using enum ChartType;
constexpr Flags<ChartType> with_axes{bar, xy, high_low};
constexpr Flags<ChartType> with_lines{pie, bar, xy};
constexpr Flags<ChartType> all{pie, bar, xy, high_low};

using enum ChartShape;
using Tag = ChartTag;

constexpr ChartDescriptor coded(Tag tag, ChartShape shape, Flags<ChartType> applies_to, Choices choices) {
    return {tag, shape, applies_to, {}, {}, choices};
}

constexpr ChartDescriptor descriptors[] = {
    {Tag::title, single, all},
    {Tag::subtitle, single, all},
    {Tag::text_size, single, all, "2", percentage},
    {Tag::title_text_size, single, all, "5", percentage},
    {Tag::subtitle_text_size, single, all, "4", percentage},
    {Tag::legend_text_size, single, all, "2", percentage},
    coded(Tag::chart_type, single, all, chart_types),
    coded(Tag::bar_chart_type, single, bar, bar_types),
    coded(Tag::orientation, single, with_axes, orientations),
    coded(Tag::chart_3d, single, all, three_d),
    {Tag::seg_label_source, single, pie, {}, {source}},
    {Tag::seg_style_source, single, pie, {}, {source}},
    {Tag::pie_start_angle, single, pie, "0", {whole_number, 0, 359}},
    coded(Tag::pie_direction, single, pie, directions),
    {Tag::pie_x_position, single, pie, "50", percentage},
    {Tag::pie_y_position, single, pie, "50", percentage},
    {Tag::pie_diameter, single, pie, "30", {number_in_range, 0, 200}},
    coded(Tag::seg_label_location, single, pie, segment_labels),
    coded(Tag::seg_percent_location, single, pie, segment_percents),
    coded(Tag::seg_value_location, single, pie, segment_values),
    {Tag::x_value_source, per_series, xy, {}, {source}},
    {Tag::value_source, per_series, all, {}, {source}},
    coded(Tag::bar_style, per_series, bar, bar_styles),
    coded(Tag::xy_style, per_series, xy, xy_styles),
    coded(Tag::line_style, per_series, with_lines, line_styles),
    {Tag::line_width, per_series, with_lines, "1", width},
    coded(Tag::point_marker, per_series, with_lines, markers),
    coded(Tag::y_axis, per_series, all, y_axes),
    coded(Tag::data_value_location, per_series, bar, data_values),
    {Tag::legend, per_series, all},
    coded(Tag::data_basic_color, per_series, all, colors),
    {Tag::axis_minimum, per_axis, with_axes, {}, {number}},
    {Tag::axis_maximum, per_axis, with_axes, {}, {number}},
    coded(Tag::axis_scale, per_axis, with_axes, scales),
    coded(Tag::axis_location, per_axis, with_axes, axis_places),
    {Tag::axis_label, per_axis, with_axes},
    coded(Tag::axis_label_location, per_axis, with_axes, axis_titles),
    {Tag::tick_major_increment, per_axis, with_axes, {}, {positive_number}},
    {Tag::tick_minor_increment, per_axis, with_axes, {}, {positive_number}},
    coded(Tag::tick_style, per_axis, with_axes, tick_styles),
    coded(Tag::tick_grid_style, per_axis, with_axes, grid_styles),
    {Tag::tick_width, per_axis, with_axes, "1", width},
    {Tag::tick_label_source, per_axis, with_axes, {}, {source}},
    {Tag::legend_title, single, all},
    {Tag::legend_border_width, single, all, "0", {whole_number, 0, 100}},
    coded(Tag::legend_placement, single, all, placements),
    coded(Tag::legend_in_data_space, single, all, in_data_space),
    coded(Tag::legend_x_location, single, all, x_locations),
    coded(Tag::legend_y_location, single, all, y_locations),
    coded(Tag::legend_x_anchor, single, all, x_anchors),
    coded(Tag::legend_y_anchor, single, all, y_anchors),
    {Tag::legend_x_position, single, all, {}, percentage},
    {Tag::legend_y_position, single, all, {}, percentage},
    {Tag::horiz_rotation, single, with_axes, {}, rotation},
    {Tag::vert_rotation, single, all, "20", rotation},
    {Tag::depth, single, all, "10", percentage},
};

template <typename Row, typename Key>
const Row* row_with(std::span<const Row> rows, Key Row::*member, Key key) {
    const auto found = std::ranges::find(rows, key, member);
    return found == rows.end() ? nullptr : &*found;
}

}  // namespace

const ChartChoice* ChartDescriptor::choice_with_code(int code) const {
    return row_with(choices, &ChartChoice::code, code);
}

const ChartChoice* ChartDescriptor::choice_with_value(int value) const {
    return row_with(choices, &ChartChoice::value, value);
}

int ChartDescriptor::default_code(int index) const {
    return choices[tag == Tag::data_basic_color ? (index + 1U) % choices.size() : 0].code;
}

std::span<const ChartDescriptor> chart_descriptors() { return descriptors; }

const ChartDescriptor* chart_descriptor(ChartTag tag) {
    return row_with(chart_descriptors(), &ChartDescriptor::tag, tag);
}

}  // namespace kov
