#include "kovchart/drawing/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "kovchart/drawing/colors.h"

namespace kov::chart {
namespace {

constexpr double hairlines_in_diagonal = 800;
constexpr double gaps_in_diagonal = 100;

// Lengths of dashes and the spaces after them, in line widths.
std::vector<double> dash_pattern(int style) {
    switch (style) {
        case KC_LINE_DOTTED: return {1.5, 3};
        case KC_LINE_LONG_DASH: return {12, 4};
        case KC_LINE_DASH_DOT: return {8, 3, 1.5, 3};
        default: return {5, 4};
    }
}

Path regular_polygon(Point centre, double radius, int corners, double first_turn = 0) {
    Path path;
    for (int corner = 0; corner < corners; ++corner) {
        const double angle = 2 * std::numbers::pi * (first_turn + static_cast<double>(corner) / corners);
        path.push_back(centre + Point{std::sin(angle), -std::cos(angle)} * radius);
    }
    return path;
}

struct MarkerShape {
    enum class Paint { spokes, hollow, filled };
    int corners;
    double first_turn;
    double radius;  // in gaps
    Paint paint;
};

constexpr int round_corners = 16;
constexpr double eighth_turn = 0.125;
using enum MarkerShape::Paint;
constexpr MarkerShape marker_shapes[] = {
    {round_corners, 0, 0.35, filled},
    {4, 0, 0.8, spokes},
    {8, 0, 0.8, spokes},
    {round_corners, 0, 0.9, hollow},
    {4, eighth_turn, 0.8, spokes},
    {4, eighth_turn, 0.8, hollow},
    {4, 0, 0.8, hollow},
    {3, 0, 0.9, hollow},
    {round_corners, 0, 0.6, hollow},
    {4, eighth_turn, 0.8, filled},
    {4, 0, 0.8, filled},
    {3, 0, 0.9, filled},
    {round_corners, 0, 0.65, filled},
};

}  // namespace

Rect Rect::moved_into(const Rect& bounds) const {
    const double x = std::max(bounds.left, std::min(left, bounds.right - width()));
    const double y = std::max(bounds.top, std::min(top, bounds.bottom - height()));
    return {x, y, x + width(), y + height()};
}

Canvas::Canvas(const Chart& chart, Device& device)
    : chart_(chart),
      device_(device),
      bounds_{0, 0, device.size().x, device.size().y},
      diagonal_(std::hypot(bounds_.right, bounds_.bottom)),
      hairline_(std::max(diagonal_ / hairlines_in_diagonal, 1.0)),
      text_diagonal_(device.text_diagonal()) {}

double Canvas::gap() const { return diagonal_ / gaps_in_diagonal; }

void Canvas::fill(const Path& polygon, Color color) { device_.fill(polygon, color); }

void Canvas::solid(const Path& polygon, Color color) {
    fill(polygon, color);
    outline(polygon, {shaded(color)});
}

void Canvas::outline(Path polygon, const Pen& pen) {
    polygon.push_back(polygon.front());
    line(polygon, pen);
}

void Canvas::line(const Path& path, const Pen& pen) {
    if (path.size() < 2 || pen.style == KC_LINE_NONE) return;
    const double width = pen.width * hairline_;
    pen.style == KC_LINE_SOLID ? device_.stroke(path, pen.color, width) : dashed_line(path, pen, width);
}

void Canvas::dashed_line(const Path& path, const Pen& pen, double width) {
    const std::vector<double> pattern = dash_pattern(pen.style);
    size_t phase = 0;
    double left_of_phase = pattern[0] * width;
    Path piece{path.front()};
    const auto end_piece = [&] {
        if (phase % 2 == 0) device_.stroke(piece, pen.color, width);
        piece = {piece.back()};
    };

    for (const Point target : path) {
        for (;;) {
            const Point way = target - piece.back();
            const double length = std::hypot(way.x, way.y);
            const bool reaches_target = length <= left_of_phase;
            piece.push_back(reaches_target ? target : piece.back() + way * (left_of_phase / length));
            left_of_phase -= length;
            if (reaches_target) break;
            end_piece();
            left_of_phase = pattern[++phase % pattern.size()] * width;
        }
    }
    end_piece();
}

void Canvas::marker(Point centre, int marker, Color color) {
    if (marker == KC_MARKER_NONE) return;
    const MarkerShape& shape = marker_shapes[marker - 1];
    const Path corners = regular_polygon(centre, shape.radius * gap(), shape.corners, shape.first_turn);
    if (shape.paint == spokes) {
        for (const Point corner : corners) line({centre, corner}, {color});
        return;
    }
    fill(corners, shape.paint == filled ? color : background());
    outline(corners, {color});
}

TextStyle Canvas::text_style(int size) const {
    // The height grows with the root of the size, which keeps a title in proportion to labels that can be read.
    const double height = std::sqrt(size * label_text_size) / per_mille * text_diagonal_;
    return {chart_.face, chart_.text_style, height, foreground()};
}

Point Canvas::extent(std::string_view text, const TextStyle& style) {
    if (text.empty()) return {};
    const Point level{device_.text_width(text, style), style.height * line_spacing};
    return style.upwards ? Point{level.y, level.x} : level;
}

std::string Canvas::shortened(std::string_view text, const TextStyle& style, double width) {
    if (device_.text_width(text, style) <= width) return std::string(text);

    const auto cut = [&](size_t length) { return std::string(text.substr(0, length)) + "..."; };
    size_t fits = 0;
    for (size_t too_long = text.size(); too_long - fits > 1;) {
        const size_t middle = (fits + too_long) / 2;
        (device_.text_width(cut(middle), style) <= width ? fits : too_long) = middle;
    }
    return fits > 0 ? cut(fits) : std::string();
}

void Canvas::text(Point anchor, Align align, std::string_view text, const TextStyle& style) {
    if (!text.empty() && style.height > 0) device_.text(anchor, align, text, style);
}

bool Canvas::label(Point centre, std::string_view label, const TextStyle& style) {
    if (label.empty() || style.height <= 0) return true;
    const Rect area = Rect::around(centre, extent(label, style)).moved_into(bounds_);
    if (area.right > bounds_.right || area.bottom > bounds_.bottom) return false;
    if (std::ranges::any_of(taken_, [&](const Rect& other) { return other.overlaps(area.inset(hairline_)); })) {
        return false;
    }
    reserve(area);
    text(area.centre(), Align::centre, label, style);
    return true;
}

void Canvas::add_region(Path outline, std::string_view name, double value) {
    regions_.push_back({std::move(outline), std::string(name) + (name.empty() ? "" : ": ") + value_text(value)});
}

}  // namespace kov::chart
