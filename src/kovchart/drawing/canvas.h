// The shapes that charts are made of, drawn with a device's few primitives.
#pragma once

#include <string>
#include <vector>

#include "kovchart/devices/device.h"

namespace kov::chart {

using Path = std::vector<Point>;

struct Rect {
    static Rect around(Point centre, Point size) {
        return {centre.x - size.x / 2, centre.y - size.y / 2, centre.x + size.x / 2, centre.y + size.y / 2};
    }
    double width() const { return right - left; }
    double height() const { return bottom - top; }
    Point centre() const { return {(left + right) / 2, (top + bottom) / 2}; }
    Path corners() const { return {{left, top}, {right, top}, {right, bottom}, {left, bottom}}; }
    Rect inset(double margin) const { return {left + margin, top + margin, right - margin, bottom - margin}; }
    bool overlaps(const Rect& other) const {
        return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
    // Moved as little as possible.
    Rect moved_into(const Rect& bounds) const;

    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
};

// The part of the picture that stands for one value.
struct Region {
    Path outline;
    std::string title;
};

struct Pen {
    Color color = black;
    int width = 1;
    int style = KC_LINE_SOLID;
};

// The height of a line of text, in text heights.
inline constexpr double line_spacing = 1.25;

class Canvas {
public:
    Canvas(const Chart& chart, Device& device);

    const Chart& chart() const { return chart_; }
    const Rect& bounds() const { return bounds_; }
    Color foreground() const { return chart_.color(chart_.foreground); }
    Color background() const { return chart_.color(chart_.background); }
    // The usual gap between things.
    double gap() const;

    void fill(const Path& polygon, Color color);
    // Filled, with a darker edge.
    void solid(const Path& polygon, Color color);
    void outline(Path polygon, const Pen& pen);
    void line(const Path& path, const Pen& pen);
    void marker(Point centre, int marker, Color color);

    TextStyle text_style(int size) const;
    TextStyle label_style() const { return text_style(chart_.text_size); }
    Point extent(std::string_view text, const TextStyle& style);
    // Cut, with dots, to fit the width.
    std::string shortened(std::string_view text, const TextStyle& style, double width);
    void text(Point anchor, Align align, std::string_view text, const TextStyle& style);
    // Draws the text centred on the point, moved into the picture. False, drawing nothing, when it would touch an
    // earlier label or a reserved area.
    bool label(Point centre, std::string_view text, const TextStyle& style);
    void reserve(const Rect& area) { taken_.push_back(area); }

    void add_region(Path outline, std::string_view name, double value);
    std::vector<Region> take_regions() { return std::move(regions_); }

private:
    void dashed_line(const Path& path, const Pen& pen, double width);

    const Chart& chart_;
    Device& device_;
    Rect bounds_;
    double diagonal_;
    double hairline_;
    double text_diagonal_;
    std::vector<Rect> taken_;
    std::vector<Region> regions_;
};

}  // namespace kov::chart
