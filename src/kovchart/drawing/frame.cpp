#include "kovchart/drawing/frame.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kovchart/drawing/colors.h"

namespace kov::chart {
namespace {

constexpr int all_axes[] = {KC_AXIS_X, KC_AXIS_Y1, KC_AXIS_Y2};
constexpr double degree = std::numbers::pi / 180;

// In gaps.
constexpr double tick_length = 0.7;
constexpr double label_distance = 1.2;
constexpr double tick_spacing_across = 11;
constexpr double tick_spacing_down = 6;

constexpr int fewest_ticks = 3;
constexpr double widest_label = 0.25;  // of the area
constexpr double deepest = 0.4;        // of the area
constexpr double grid_strength = 0.3;
constexpr double wall_strength = 0.08;

std::array<Extent, KC_AXIS_COUNT> extents_of(std::span<const PlottedSeries> all) {
    std::array<Extent, KC_AXIS_COUNT> extents;
    for (const PlottedSeries& series : all) {
        for (const Datum& datum : series.data) {
            extents[KC_AXIS_X].include(datum.x);
            extents[series.look().axis].include(datum.top);
            if (series.is_filled() || series.role == Role::high_low) extents[series.look().axis].include(datum.base);
        }
    }
    return extents;
}

int category_count(const Chart& chart) {
    size_t count = 0;
    for (const Series& series : chart.series) count = std::max(count, series.values.size());
    return static_cast<int>(count);
}

// Letter below letter.
double letter_step(const TextStyle& style) { return style.height * line_spacing; }

}  // namespace

Frame::Frame(Canvas& canvas, std::span<const PlottedSeries> series, const Rect& area)
    : canvas_(canvas), chart_(canvas.chart()), style_(canvas.label_style()) {
    if (area.width() <= 0 || area.height() <= 0) return;
    if (chart_.type.three_d) {
        const Perspective& view = chart_.perspective;
        const double length =
            std::min(area.width(), area.height()) * std::min(static_cast<double>(view.depth) / per_mille, deepest);
        depth_ =
            Point{std::sin(view.horizontal_rotation * degree), -std::sin(view.vertical_rotation * degree)} * length;
    }
    choose_scales(series, area);
    take_margins(area);
}

void Frame::choose_scales(std::span<const PlottedSeries> series, const Rect& area) {
    const std::array<Extent, KC_AXIS_COUNT> extents = extents_of(series);
    const bool uses_y2 = extents[KC_AXIS_Y2].least.has_value();
    const bool used[] = {true, extents[KC_AXIS_Y1].least || !uses_y2, uses_y2};

    for (const int index : all_axes) {
        const Axis& axis = chart_.axes[index];
        AxisLayout& layout = axes_[index];
        layout.is_shown = used[index] && axis.location != KC_AT_NONE;
        layout.runs_across = (index == KC_AXIS_X) != is_horizontal();
        layout.at_far_side = (axis.location == KC_AT_OPPOSITE_EDGE) != (index == KC_AXIS_Y2);

        const double length =
            layout.runs_across ? area.width() / tick_spacing_across : area.height() / tick_spacing_down;
        const int wanted_ticks = std::max(static_cast<int>(length / canvas_.gap()), fewest_ticks);
        layout.scale = index == KC_AXIS_X && chart_.type.type != KC_XY
                           ? Scale::of_categories(axis, category_count(chart_))
                           : Scale::of_values(axis, extents[index], wanted_ticks);
        if (layout.is_shown) choose_labels(layout, area);
    }
}

void Frame::choose_labels(AxisLayout& layout, const Rect& area) {
    layout.labels = layout.scale.ticks();
    for (Tick& tick : layout.labels) {
        tick.label = canvas_.shortened(tick.label, style_, area.width() * widest_label);
        const Point size = canvas_.extent(tick.label, style_);
        layout.label_room = std::max(layout.label_room, layout.runs_across ? size.y : size.x);
    }
    layout.label_room += label_distance * canvas_.gap();
}

double Frame::title_room(int index) {
    const Axis& axis = chart_.axes[index];
    const bool is_on_top = !axes_[index].runs_across && axis.title_location == KC_TITLE_TOP;
    return axis.title.empty() || is_on_top ? 0 : letter_step(style_) + canvas_.gap() / 2;
}

void Frame::take_margins(const Rect& area) {
    // The labels at the ends of an axis stick out.
    const double overhang = letter_step(style_) / 2;
    Rect margins;
    double headroom = 0;
    for (const int index : all_axes) {
        AxisLayout& layout = axes_[index];
        if (!layout.is_shown) continue;
        double& margin = layout.runs_across ? (layout.at_far_side ? margins.top : margins.bottom)
                                            : (layout.at_far_side ? margins.right : margins.left);
        layout.offset = margin;
        margin += layout.label_room + title_room(index);
        if (!chart_.axes[index].title.empty() && title_room(index) == 0) headroom = letter_step(style_) + canvas_.gap();
    }
    data_area_ = {area.left + std::max(margins.left, overhang),
                  area.top + std::max(margins.top, overhang) + headroom - depth_.y,
                  area.right - std::max(margins.right, 2 * overhang) - depth_.x,
                  area.bottom - std::max(margins.bottom, overhang)};
}

Point Frame::to_picture(Point place) const {
    // Categories read from the top down.
    const bool downwards = is_horizontal() && chart_.type.type != KC_XY;
    const Point upright = is_horizontal() ? Point{place.y, downwards ? 1 - place.x : place.x} : place;
    return {data_area_.left + upright.x * data_area_.width(), data_area_.bottom - upright.y * data_area_.height()};
}

Point Frame::along(int axis, double position, double across) const {
    return to_picture(axis == KC_AXIS_X ? Point{position, across} : Point{across, position});
}

Point Frame::outwards(const AxisLayout& layout) const {
    const double sign = layout.at_far_side ? 1 : -1;
    return layout.runs_across ? Point{0, -sign} : Point{sign, 0};
}

Point Frame::on_axis(int axis, double position, bool at_edge) const {
    const AxisLayout& layout = axes_[axis];
    if (chart_.axes[axis].location == KC_AT_ZERO && !at_edge) {
        return along(axis, position, scale(axis == KC_AXIS_X ? KC_AXIS_Y1 : KC_AXIS_X).clamped_position(0));
    }
    Point point = along(axis, position, 0);
    (layout.runs_across ? point.y : point.x) = layout.runs_across
                                                   ? (layout.at_far_side ? data_area_.top : data_area_.bottom)
                                                   : (layout.at_far_side ? data_area_.right : data_area_.left);
    return point + outwards(layout) * layout.offset + (layout.at_far_side ? depth_ : Point{});
}

void Frame::draw_grid() {
    const Color faint = blend(canvas_.background(), canvas_.foreground(), grid_strength);
    if (chart_.type.three_d) {
        const Path front = data_area_.corners();  // clockwise from the top left
        const Color wall = blend(canvas_.background(), canvas_.foreground(), wall_strength);
        canvas_.fill({front[0], front[0] + depth_, front[1] + depth_, front[2] + depth_, front[2], front[3]}, wall);
        for (const Point corner : {front[0] + depth_, front[2] + depth_, front[3]})
            canvas_.line({front[3] + depth_, corner}, {faint});
    }

    for (const int axis : all_axes) {
        if (axis == KC_AXIS_Y2 && !axes_[axis].is_shown) continue;
        for (const Tick& tick : scale(axis).ticks()) {
            Point start = along(axis, tick.position, 0);
            Point end = along(axis, tick.position, 1);
            if (end.y > start.y) std::swap(start, end);
            canvas_.line({start, start + depth_, end + depth_}, {faint, 1, chart_.axes[axis].ticks.grid_style});
        }
    }
}

void Frame::draw_axes() {
    for (const int axis : all_axes) {
        if (!axes_[axis].is_shown) continue;
        canvas_.line({on_axis(axis, 0), on_axis(axis, 1)}, {canvas_.foreground()});
        draw_ticks(axis);
        draw_title(axis);
        draw_tick_labels(axis);
    }
}

void Frame::draw_ticks(int axis) {
    const kc_ticks_rec& ticks = chart_.axes[axis].ticks;
    if (ticks.style == KC_TICK_NONE) return;

    const auto draw = [&](double position, double length) {
        const Point point = on_axis(axis, position);
        const Point way = outwards(axes_[axis]) * (length * canvas_.gap());
        canvas_.line(
            {ticks.style == KC_TICK_OUT ? point : point - way, ticks.style == KC_TICK_IN ? point : point + way},
            {canvas_.foreground(), ticks.width});
    };
    for (const Tick& tick : scale(axis).ticks()) draw(tick.position, tick_length);
    for (const double position : scale(axis).minor_ticks()) draw(position, tick_length / 2);
}

// Where not all fit, every second or third is shown.
void Frame::draw_tick_labels(int axis) {
    const AxisLayout& layout = axes_[axis];
    double needed = letter_step(style_);
    for (const Tick& tick : layout.labels) {
        if (layout.runs_across) needed = std::max(needed, canvas_.extent(tick.label, style_).x + canvas_.gap());
    }
    const double length = layout.runs_across ? data_area_.width() : data_area_.height();
    const double spacing =
        layout.labels.size() < 2 ? length : (layout.labels[1].position - layout.labels[0].position) * length;
    const auto step =
        static_cast<size_t>(std::clamp(std::ceil(needed / std::max(spacing, 1.0)), 1.0, double{per_mille}));

    const Point way = outwards(layout);
    for (size_t index = 0; index < layout.labels.size(); index += step) {
        const Tick& tick = layout.labels[index];
        const Point size = canvas_.extent(tick.label, style_);
        const double distance = label_distance * canvas_.gap() + (layout.runs_across ? size.y : size.x) / 2;
        canvas_.label(on_axis(axis, tick.position) + way * distance, tick.label, style_);
    }
}

void Frame::draw_title(int index) {
    const Axis& axis = chart_.axes[index];
    const AxisLayout& layout = axes_[index];
    const auto beside = [&](double position) {
        return on_axis(index, position, true) +
               outwards(layout) * (layout.label_room + title_room(index) - letter_step(style_) / 2);
    };
    const double step = letter_step(style_);

    if (layout.runs_across) {
        // Across the picture, "down the side" is the start of the axis and "top" its end.
        const std::string title = canvas_.shortened(axis.title, style_, data_area_.width());
        const double slack = data_area_.width() - canvas_.extent(title, style_).x;
        canvas_.label(beside(0.5) + Point{slack / 2 * (axis.title_location - KC_TITLE_ALONG_SIDE), 0}, title, style_);
    } else if (axis.title_location == KC_TITLE_TOP) {
        const Point top{on_axis(index, 0, true).x, data_area_.top + depth_.y - step - canvas_.gap() / 2};
        canvas_.label(top, canvas_.shortened(axis.title, style_, data_area_.width() / 2), style_);
    } else if (axis.title_location == KC_TITLE_ALONG_SIDE) {
        TextStyle turned = style_;
        turned.upwards = true;
        canvas_.label(beside(0.5), canvas_.shortened(axis.title, style_, data_area_.height()), turned);
    } else if (step > 0) {
        const std::string letters = axis.title.substr(0, static_cast<size_t>(data_area_.height() / step));
        Point point = beside(0.5) - Point{0, step * (static_cast<double>(letters.size()) - 1) / 2};
        for (const char& letter : letters) {
            canvas_.text(point, Align::centre, {&letter, 1}, style_);
            point.y += step;
        }
    }
}

}  // namespace kov::chart
