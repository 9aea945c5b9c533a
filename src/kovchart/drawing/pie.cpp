// Pie charts. Angles are in radians, counterclockwise from the right.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "kovchart/drawing/colors.h"
#include "kovchart/drawing/legend.h"
#include "kovchart/drawing/render.h"

namespace kov::chart {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double degree = pi / 180;
constexpr double arc_step = 3 * degree;
constexpr double half_filling_radius = 55;  // the radius setting at which the pie takes half the room
constexpr double flattest = 0.15;
constexpr int default_colors = 6;

// In radii.
constexpr double explosion = 0.14;
constexpr double inner_label_distance = 0.62;
constexpr double thickness_of_full_depth = 2;

struct Slice {
    double middle() const { return (from + to) / 2; }

    size_t index = 0;
    double value = 0;
    double share = 0;
    double from = 0;  // not above `to`
    double to = 0;
    kc_segment_rec look{};
};

// Only values above zero have a share in the whole.
std::vector<Slice> slices_of(const Chart& chart) {
    std::vector<Slice> slices;
    if (chart.series.empty()) return slices;

    const Values& values = chart.series.front().values;
    const double greatest = values.empty() ? 0 : std::ranges::max(values).value_or(0);
    double total = 0;
    for (size_t index = 0; index < values.size(); ++index) {
        if (!(values[index] > 0)) continue;
        const kc_segment_rec fallback{1 + static_cast<int>(index % default_colors), KC_SEGMENT_PLAIN};
        slices.push_back({.index = index,
                          .value = *values[index],
                          .share = *values[index] / greatest,
                          .look = index < chart.pie.segments.size() ? chart.pie.segments[index] : fallback});
        total += slices.back().share;
    }

    const double turn = chart.pie.shape.direction == KC_CLOCKWISE ? -2 * pi : 2 * pi;
    double angle = chart.pie.shape.start_angle * degree;
    for (Slice& slice : slices) {
        slice.share /= total;
        const double next = angle + turn * slice.share;
        slice.from = std::min(angle, next);
        slice.to = std::max(angle, next);
        angle = next;
    }
    std::erase_if(slices, [](const Slice& slice) { return slice.look.style == KC_SEGMENT_HIDDEN; });
    return slices;
}

std::string_view name_of(const Pie& pie, const Slice& slice) {
    return slice.index < pie.labels.size() ? pie.labels[slice.index] : std::string_view();
}

// The label, value and percentage that go to one place: KC_LABEL_IN, KC_LABEL_OUT or KC_LABEL_LEGEND.
std::string text_at(int place, const Pie& pie, const Slice& slice) {
    constexpr int percent_places[] = {KC_LABEL_NONE, KC_LABEL_LEGEND, KC_LABEL_IN, KC_LABEL_OUT};
    std::string text;
    const auto add = [&](std::string_view part) { text.append(text.empty() ? "" : "  ").append(part); };
    if (pie.label_location == place) add(name_of(pie, slice));
    if (pie.value_location == place) add(value_text(slice.value));
    if (percent_places[pie.percent_location] == place) add(value_text(std::round(slice.share * per_mille) / 10) + "%");
    return text;
}

class PieDrawing {
public:
    PieDrawing(Canvas& canvas, const Rect& area) : canvas_(canvas), chart_(canvas.chart()), area_(area) {
        const kc_pie_rec& shape = chart_.pie.shape;
        double thickness = 0;
        if (chart_.type.three_d) {
            // The rotation tilts the pie away from the viewer; the default of 20 degrees already shows its rim well.
            const double tilt = std::sqrt(std::sin(chart_.perspective.vertical_rotation * degree));
            flattening_ = std::max(std::sqrt(1 - tilt), flattest);
            thickness = tilt * thickness_of_full_depth * chart_.perspective.depth / per_mille * 2;
        }
        const double room = std::min(area.width() / 2, area.height() / (2 * flattening_ + thickness));
        radius_ = std::max(room, 0.0) * shape.radius / (shape.radius + half_filling_radius);
        down_ = {0, thickness * radius_};
        centre_ = {area.left + area.width() * shape.x / per_mille,
                   area.bottom - area.height() * shape.y / per_mille - down_.y / 2};
    }

    void draw(std::vector<Slice> slices) {
        if (slices.empty()) return canvas_.outline(arc(centre_, 0, 2 * pi), {canvas_.foreground(), 1, KC_LINE_DOTTED});

        std::ranges::stable_sort(slices, {}, [](const Slice& slice) { return -std::sin(slice.middle()); });
        if (down_.y > 0) {
            for (const Slice& slice : slices) draw_cut_faces(slice);
            for (const Slice& slice : slices) draw_rim(slice);
        }
        for (const Slice& slice : slices) draw_top(slice);

        // Where room is short, the larger slices keep their labels.
        std::ranges::stable_sort(slices, std::greater(), &Slice::share);
        for (const Slice& slice : slices) draw_labels(slice);
    }

private:
    Point radial(double angle) const { return Point{std::cos(angle), -std::sin(angle) * flattening_} * radius_; }

    Point apex(const Slice& slice) const {
        return centre_ + radial(slice.middle()) * (slice.look.style == KC_SEGMENT_EXPLODED ? explosion : 0);
    }

    Color color_of(const Slice& slice) const {
        return slice.look.style == KC_SEGMENT_OUTLINE ? canvas_.background() : chart_.color(slice.look.color);
    }

    Path arc(Point centre, double from, double to) const {
        const int steps = 1 + static_cast<int>((to - from) / arc_step);
        Path path;
        for (int step = 0; step <= steps; ++step) path.push_back(centre + radial(from + (to - from) * step / steps));
        return path;
    }

    void draw_wall(const Path& upper_edge, Color color) {
        Path wall = upper_edge;
        for (auto point = upper_edge.rbegin(); point != upper_edge.rend(); ++point) wall.push_back(*point + down_);
        canvas_.solid(wall, shaded(color));
    }

    void draw_cut_faces(const Slice& slice) {
        for (const double angle : {slice.from, slice.to})
            draw_wall({apex(slice), apex(slice) + radial(angle)}, color_of(slice));
    }

    // Only the near half of the rim can be seen.
    void draw_rim(const Slice& slice) {
        for (const double near_half : {-pi, pi, 3 * pi}) {
            const double from = std::max(slice.from, near_half);
            const double to = std::min(slice.to, near_half + pi);
            if (from < to) draw_wall(arc(apex(slice), from, to), color_of(slice));
        }
    }

    void draw_top(const Slice& slice) {
        Path top = arc(apex(slice), slice.from, slice.to);
        if (slice.share < 1) top.push_back(apex(slice));
        canvas_.fill(top, color_of(slice));
        canvas_.outline(top, {shaded(chart_.color(slice.look.color))});
        canvas_.add_region(top, name_of(chart_.pie, slice), slice.value);
    }

    void draw_labels(const Slice& slice) {
        TextStyle inner = canvas_.label_style();
        inner.color = readable_on(color_of(slice));
        canvas_.label(apex(slice) + radial(slice.middle()) * inner_label_distance,
                      text_at(KC_LABEL_IN, chart_.pie, slice), inner);
        draw_outer_label(slice);
    }

    // A label whose place is taken moves up or down a little, and a line leads to it.
    void draw_outer_label(const Slice& slice) {
        const TextStyle style = canvas_.label_style();
        const Point outwards{std::cos(slice.middle()), -std::sin(slice.middle())};
        const Point rim = apex(slice) + radial(slice.middle()) + (outwards.y > 0 ? down_ : Point{});
        const Point start = rim + outwards * (canvas_.gap() + style.height / 2 * std::abs(outwards.y));
        const double side = outwards.x < 0 ? -1 : 1;
        const double room = side < 0 ? start.x : area_.right - start.x;
        const std::string text = canvas_.shortened(text_at(KC_LABEL_OUT, chart_.pie, slice), style, room);
        if (text.empty()) return;

        const Point size = canvas_.extent(text, style);
        for (const double lines : {0.0, 0.5, 1.0, 1.5, 2.0}) {
            const Point end = start + Point{0, std::copysign(lines, outwards.y) * size.y};
            if (!canvas_.label(end + Point{side * (size.x + canvas_.gap()) / 2, 0}, text, style)) continue;
            return canvas_.line({rim, end}, {canvas_.foreground()});
        }
    }

    Canvas& canvas_;
    const Chart& chart_;
    Rect area_;
    Point centre_;
    double radius_ = 0;
    double flattening_ = 1;
    Point down_;  // from the top face to the bottom one
};

}  // namespace

void draw_pie(Canvas& canvas, const Rect& area) {
    const std::vector<Slice> slices = slices_of(canvas.chart());
    std::vector<LegendEntry> entries;
    for (const Slice& slice : slices) {
        entries.push_back({text_at(KC_LABEL_LEGEND, canvas.chart().pie, slice), Series().look});
        entries.back().look.color = slice.look.color;
    }

    LegendBox legend(canvas, std::move(entries), area);
    legend.place(legend.remaining_area());
    PieDrawing(canvas, legend.remaining_area()).draw(slices);
    legend.draw();
}

}  // namespace kov::chart
