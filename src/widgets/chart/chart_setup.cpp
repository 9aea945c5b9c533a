#include "widgets/chart/chart_setup.h"

#include <algorithm>
#include <cmath>

#include <kov/characters.h>
#include <kov/chart.h>
#include <kov/chart_library.h>

#include "fields/constants.h"
#include "objects/box.h"
#include "objects/colors.h"
#include "objects/field.h"
#include "objects/properties.h"
#include "objects/report_hook.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/text.h"
#include "widgets/chart/library.h"
#include "widgets/chart/properties/chart_props.h"
#include "widgets/chart/properties/sources.h"
#include "widgets/graphs/graph.h"

// The event log's function of that name is a macro of <windows.h>.
#undef ReportEvent

namespace kov {
namespace {

using Tag = ChartTag;
using Rgb = std::array<int, 3>;
using Palette = std::array<Rgb, base_color_count>;

constexpr int picture_size = 1000;  // in the library's units
constexpr double units_in_percent = 10;
constexpr int default_horizontal_rotation = 45;
constexpr int bright_colors = 8;
constexpr int wide_to_byte = 8;
constexpr int windows_interface = 3;  // what the interface answers when asked for its kind of window system

constexpr Palette default_palette{{{0, 0, 0},
                                   {0, 0, 168},
                                   {0, 168, 0},
                                   {0, 168, 168},
                                   {168, 0, 0},
                                   {168, 0, 168},
                                   {168, 84, 0},
                                   {168, 168, 168},
                                   {84, 84, 84},
                                   {84, 84, 255},
                                   {84, 255, 84},
                                   {84, 255, 255},
                                   {255, 84, 84},
                                   {255, 84, 255},
                                   {255, 255, 84},
                                   {255, 255, 255}}};
constexpr int report_greys[base_color_count] = {0, 32, 39, 46, 54, 61, 68, 76, 83, 91, 98, 105, 113, 120, 127, 255};
// The basic colours that are neither black, white nor grey.
constexpr std::array segment_colors = {1, 2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 14};

constexpr SymbolicConstant fonts[] = {
    {"Default", 1},       {"GRAPH Stroke", 0},     {"GRAPH Simplex", 1},     {"GRAPH Duplex", 2},
    {"GRAPH Complex", 3}, {"GRAPH Triplex", 4},    {"GRAPH Greek", 5},       {"GRAPH Script", 6},
    {"GRAPH Gothic", 7},  {"GRAPH Swiss", 8},      {"GRAPH Swisslt", 9},     {"GRAPH Swissbd", 10},
    {"GRAPH Optima", 11}, {"GRAPH Palatino", 12},  {"GRAPH Palintinox", 13}, {"GRAPH Century", 14},
    {"GRAPH OCR", 15},    {"GRAPH Geometric", 16}, {"GRAPH Stencil", 17}};

template <typename Component>
Rgb narrowed(const std::array<Component, 3>& wide) {
    return {wide[0] >> wide_to_byte, wide[1] >> wide_to_byte, wide[2] >> wide_to_byte};
}

const Palette& interface_palette() {
    static const Palette palette = [] {
        BasicColors wide{};
        send_notice(PX_EV_FORWARD_C, base_color_count, &wide);
        if (wide == BasicColors{}) return default_palette;
        Palette colors{};
        std::ranges::transform(wide, colors.begin(), narrowed<int>);
        return colors;
    }();
    return palette;
}

int slot_of_basic_color(size_t index) { return chart_descriptor(Tag::data_basic_color)->choices[index].library; }

std::string joined(const std::vector<std::string>& items, char separator) {
    std::string text;
    for (std::string item : items) {
        std::ranges::replace(item, separator, ' ');
        text += item + separator;
    }
    return text;
}

std::string displayed(std::string_view text) { return translate_text(XLATE_OUTPUT, text); }

class ChartSetup {
public:
    ChartSetup(box_rec& chart, const chart_props_rec& props) : chart_(chart), props_(props), type_(props.type()) {}

    void run() {
        set_colors();
        set_font();
        const std::vector<size_t> value_counts = set_data();
        const bool has_bars = type_ == ChartType::bar || type_ == ChartType::high_low;
        const kc_type_rec type{coded(Tag::chart_type), has_bars ? coded(Tag::bar_chart_type) : 0,
                               coded(Tag::orientation), coded(Tag::chart_3d)};
        chart_warn("ChartType", kc_chart_type(&type));
        if (type.three_d) set_perspective();
        set_titles();
        set_legend();
        if (type_ == ChartType::pie) return set_pie(value_counts.empty() ? 0 : static_cast<int>(value_counts.front()));

        for (int series = 0; series < props_.series_count(); ++series)
            set_series(series, value_counts[static_cast<size_t>(series)] == 0);
        for (int axis = 0; axis < chart_axis_count; ++axis) set_axis(axis);
    }

private:
    int coded(Tag tag, int index = 0) const { return props_.choice(tag, index).library; }

    int scaled(Tag tag, double factor, int index = 0) const {
        constexpr double limit = 1e6;  // far beyond what the library takes
        return static_cast<int>(std::lround(std::clamp(props_.number(tag, index).value_or(0) * factor, -limit, limit)));
    }
    int whole(Tag tag, int index = 0) const { return scaled(tag, 1, index); }
    int in_units(Tag tag) const { return scaled(tag, units_in_percent); }

    std::string labels(Tag tag, int index = 0) const {
        return displayed(joined(chart_source_texts(*chart_.owner, props_.text(tag, index)), '|'));
    }

    void set_colors() const {
        const bool in_greys = call_report_hook(ReportEvent::is_report_screen, 0, chart_.owner) != 0;
        Palette palette = interface_palette();
        for (size_t index = 0; index < palette.size(); ++index) {
            if (in_greys) palette[index].fill(report_greys[index]);
            const auto [red, green, blue] = palette[index];
            chart_warn("Color/ds", kc_color(slot_of_basic_color(index), red, green, blue));
        }

        const auto own = [&](ColorSide side) {
            const DisplayAttribute bits = chart_.attribute & color_mask(side);
            for (int basic = BLACK; basic <= WHITE; ++basic) {
                if (bits == color_bits(side, basic)) return palette[basic];
                if (bits == color_bits(side, basic | HILIGHT)) return palette[basic + bright_colors];
            }
            return palette.back();
        };
        GraphColorRequest request{&chart_};
        const bool answered = !in_greys && wc_graph_of(chart_) && send_notice(PX_EV_FORWARD_F00, 0, &request) == px_ok;
        const auto add = [](const char* step, Rgb color) {
            return chart_warn(step, kc_add_color(color[0], color[1], color[2]));
        };
        const int foreground = add("Color/fg", answered ? narrowed(request.foreground) : own(ColorSide::foreground));
        const int background = add("Color/bg", answered ? narrowed(request.background) : own(ColorSide::background));
        chart_warn("ChartAppear", kc_chart_appear(foreground, background));
    }

    void set_font() const {
        chart_warn("TextSize/init", kc_text_size(in_units(Tag::text_size)));
        const ObjectId id = obj_id_of(chart_);
        const auto flag = [id](int property, int bit) { return prop_fetch_int({id, property}) == PV_YES ? bit : 0; };
        const int style = flag(PR_BOLD, KC_BOLD) | flag(PR_ITALIC, KC_ITALIC) | flag(PR_UNDERLINED, KC_UNDERLINE);
        const std::string name = prop_fetch_str({id, PR_FONT_NAME}).value_or("");

        if (const SymbolicConstant* const font = name.empty() ? fonts : fld_symtab_find_nocase(name, fonts)) {
            chart_warn("TextFont", kc_text_font(font->value, style));
        } else if (send_notice(PX_EV_FORWARD_C17) == windows_interface) {
            // Only that interface's font names are faces the library can find.
            chart_warn("TextFace", kc_text_face(name.substr(0, name.find('-')).c_str(), style));
        }
    }

    std::vector<std::string> values_of(int series) const {
        std::vector<std::string> values = chart_source_numbers(*chart_.owner, props_.text(Tag::value_source, series));
        const std::optional<double> most = props_.number(Tag::axis_maximum, KC_AXIS_X);
        if ((type_ == ChartType::bar || type_ == ChartType::high_low) && most >= 1 &&
            *most < static_cast<double>(values.size())) {
            values.resize(static_cast<size_t>(*most));
        }
        return values;
    }

    // A series without x values shares those of the one before; the first counts from 1.
    std::string x_values_of(int series, size_t count, const std::vector<std::string>& earlier) const {
        std::vector<std::string> values = chart_source_numbers(*chart_.owner, props_.text(Tag::x_value_source, series));
        if (values.empty() && !earlier.empty()) return earlier.back();
        for (size_t number = values.empty() ? 1 : count + 1; number <= count; ++number)
            values.push_back(std::to_string(number));
        return joined(values, ' ');
    }

    // Answers the number of values of each series.
    std::vector<size_t> set_data() const {
        std::vector<std::string> texts;
        std::vector<std::string> x_texts;
        std::vector<size_t> counts;
        for (int series = 0; series < props_.series_count(); ++series) {
            const std::vector<std::string> values = values_of(series);
            counts.push_back(values.size());
            texts.push_back(joined(values, ' '));
            if (type_ == ChartType::xy) x_texts.push_back(x_values_of(series, values.size(), x_texts));
        }
        if (std::ranges::all_of(texts, &std::string::empty)) return counts;

        std::array<const char*, chart_max_data_sets> lists{};
        std::array<const char*, chart_max_data_sets> x_lists{};
        std::ranges::transform(texts, lists.begin(), &std::string::c_str);
        std::ranges::transform(x_texts, x_lists.begin(), &std::string::c_str);
        chart_warn("Data", kc_data(props_.series_count(), lists.data(), x_texts.empty() ? nullptr : x_lists.data()));
        return counts;
    }

    void set_perspective() const {
        const int horizontal =
            props_.number(Tag::horiz_rotation) ? whole(Tag::horiz_rotation) : default_horizontal_rotation;
        chart_warn(type_ == ChartType::pie ? "3dPie" : "3dAppear",
                   kc_3d_appear(horizontal, whole(Tag::vert_rotation), in_units(Tag::depth)));
    }

    void set_titles() const {
        int y = picture_size;
        if (const std::string title = displayed(props_.text(Tag::title)); !title.empty()) {
            const int size = in_units(Tag::title_text_size);
            y -= 2 * size;
            chart_warn("TextLine/title", kc_text_line(1, title.c_str(), size, picture_size / 2, y));
        }
        if (const std::string subtitle = displayed(props_.text(Tag::subtitle)); !subtitle.empty()) {
            const int size = in_units(Tag::subtitle_text_size);
            chart_warn("TextLine/subtitle",
                       kc_text_line(2, subtitle.c_str(), size, picture_size / 2, y - size * 3 / 2));
        }
    }

    kc_legend_rec legend_place() const {
        switch (props_.choice(Tag::legend_placement).value) {
            case PV_LOCATION:
                return {coded(Tag::legend_in_data_space), coded(Tag::legend_x_location), coded(Tag::legend_y_location),
                        0, 0};
            case PV_POSITION:
                if (!props_.number(Tag::legend_x_position) || !props_.number(Tag::legend_y_position)) {
                    return {KC_LEGEND_AT_POSITION, KC_CENTER, KC_MIDDLE, picture_size / 2, picture_size / 2};
                }
                return {KC_LEGEND_AT_POSITION, coded(Tag::legend_x_anchor), coded(Tag::legend_y_anchor),
                        in_units(Tag::legend_x_position), in_units(Tag::legend_y_position)};
            default: return {coded(Tag::legend_placement), KC_RIGHT, KC_MIDDLE, 0, 0};
        }
    }

    void set_legend() const {
        constexpr double least_shown_size = 0.01;
        constexpr int smallest_size = 3;
        kc_legend_rec place = legend_place();
        if (props_.number(Tag::legend_text_size).value_or(0) < least_shown_size) place.mode = KC_LEGEND_NONE;
        chart_warn("LegendStyle", kc_legend_style(&place));
        chart_warn("LegendLabels", kc_legend_labels(displayed(props_.text(Tag::legend_title)).c_str(),
                                                    std::max(in_units(Tag::legend_text_size), smallest_size)));
        chart_warn("LegendAppear", kc_legend_appear(whole(Tag::legend_border_width)));
    }

    // The last segment lies beside the first, so those of an incomplete round start half a round on.
    std::vector<kc_segment_rec> segments(int count) const {
        constexpr int round = segment_colors.size();
        const std::vector<std::string> styles = chart_source_texts(*chart_.owner, props_.text(Tag::seg_style_source));
        const int first_shifted = count > round && count % round <= round / 2 ? count - count % round : count;

        std::vector<kc_segment_rec> all;
        for (int index = 0; index < count; ++index) {
            int style = index < std::ssize(styles) ? leading_integer(styles[index]) : KC_SEGMENT_PLAIN;
            if (style >= first_segment_style_code) style -= first_segment_style_code;
            const int color = segment_colors[(index + (index >= first_shifted ? round / 2 : 0)) % round];
            all.push_back(
                {slot_of_basic_color(color), style < 0 || style > KC_SEGMENT_OUTLINE ? KC_SEGMENT_PLAIN : style});
        }
        return all;
    }

    void set_pie(int count) const {
        chart_warn("PieCharLabels", kc_pie_labels(labels(Tag::seg_label_source).c_str()));
        chart_warn("PieLabelType", kc_pie_label_type(coded(Tag::seg_label_location), coded(Tag::seg_value_location),
                                                     coded(Tag::seg_percent_location)));
        const kc_pie_rec pie{in_units(Tag::pie_x_position), in_units(Tag::pie_y_position),
                             scaled(Tag::pie_diameter, units_in_percent / 2), whole(Tag::pie_start_angle),
                             coded(Tag::pie_direction)};
        chart_warn("PieAppear", kc_pie_appear(&pie));
        chart_warn("PieSegment", kc_pie_segments(count, segments(count).data()));
    }

    // An empty series keeps the look that the library's default series list gives it, so that its legend stands apart
    // from its neighbours'.
    void set_series(int index, bool empty) const {
        if (!empty) set_look(index);
        chart_warn(type_ == ChartType::xy ? "Legend/XY" : "Legend",
                   kc_data_legend(index + 1, displayed(props_.text(Tag::legend, index)).c_str()));
        chart_warn("DataValues", kc_data_values(index + 1, coded(Tag::data_value_location, index)));
    }

    void set_look(int index) const {
        const kc_series_rec look{coded(type_ == ChartType::xy ? Tag::xy_style : Tag::bar_style, index),
                                 coded(Tag::data_basic_color, index),
                                 coded(Tag::line_style, index),
                                 whole(Tag::line_width, index),
                                 coded(Tag::point_marker, index),
                                 coded(Tag::y_axis, index)};
        chart_warn("DataAppear", kc_data_appear(index + 1, &look));
    }

    void set_axis(int axis) const {
        const int scale = coded(Tag::axis_scale, axis);
        const auto end = [&](Tag tag) {
            const std::optional<double> value = props_.number(tag, axis);
            return scale == KC_LINEAR || value > 0 ? value : std::nullopt;
        };
        const std::optional<double> minimum = end(Tag::axis_minimum);
        const std::optional<double> maximum = end(Tag::axis_maximum);
        const kc_ticks_rec ticks{props_.number(Tag::tick_major_increment, axis).value_or(0),
                                 props_.number(Tag::tick_minor_increment, axis).value_or(0),
                                 coded(Tag::tick_style, axis), coded(Tag::tick_grid_style, axis),
                                 whole(Tag::tick_width, axis)};

        chart_warn("AxisLabel", kc_axis_label(axis, coded(Tag::axis_label_location, axis),
                                              displayed(props_.text(Tag::axis_label, axis)).c_str()));
        chart_warn("AxisType", kc_axis_type(axis, scale));
        chart_warn("AxisScale", kc_axis_scale(axis, minimum ? &*minimum : nullptr, maximum ? &*maximum : nullptr));
        chart_warn("AxisAppear", kc_axis_appear(axis, coded(Tag::axis_location, axis)));
        chart_warn("TickMark", kc_tick_marks(axis, &ticks));
        chart_warn("TickLabelChar", kc_tick_labels(axis, labels(Tag::tick_label_source, axis).c_str()));
    }

    box_rec& chart_;
    const chart_props_rec& props_;
    ChartType type_;
};

bool takes_data_from(const chart_props_rec& props, std::string_view name) {
    constexpr Tag sources[] = {Tag::value_source, Tag::x_value_source, Tag::seg_label_source, Tag::seg_style_source,
                               Tag::tick_label_source};
    const auto names_it = [name](std::string_view source) { return source.substr(source.rfind('!') + 1) == name; };
    return std::ranges::any_of(sources,
                               [&](Tag tag) { return std::ranges::any_of(props.stored(tag).texts, names_it); });
}

}  // namespace

int chart_draw_setup(box_rec& chart) {
    if (!chart_library_runs()) return chart_not_started;
    chart_warn("New", kc_new());
    const auto* const props = attr_find<chart_props_rec>(chart);
    if (!props) return 0;
    if (!props->source_file.empty())
        return chart_warn("Open", kc_open(props->source_file.c_str())) < 0 ? chart_failed : 0;
    ChartSetup(chart, *props).run();
    return 0;
}

void chart_refresh_bound(field_rec& field) {
    const std::string_view name = text_view(scr_item_text(field, ItemCode::name));
    for (screen_rec* screen = base_screen; screen && !name.empty(); screen = screen->above) {
        for (const auto& box : screen->boxes) {
            const auto* const props = attr_find<chart_props_rec>(*box);
            if (props && takes_data_from(*props, name)) send_notice(PX_EV_CHART_DATA, 0, *box);
        }
    }
}

}  // namespace kov
