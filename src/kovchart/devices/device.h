// What a chart is drawn on. Coordinates run right and down from the top left corner.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>
#include <string_view>

#include "kovchart/chart.h"

namespace kov::chart {

struct Point {
    Point operator+(Point other) const { return {x + other.x, y + other.y}; }
    Point operator-(Point other) const { return {x - other.x, y - other.y}; }
    Point operator*(double factor) const { return {x * factor, y * factor}; }

    double x = 0;
    double y = 0;
};

// The text's anchor lies at half its height, and at this place along it.
enum class Align { start, centre, end };

// How far the baseline lies below the anchor, in text heights.
inline constexpr double baseline_drop = 0.35;

struct TextStyle {
    std::string_view face;
    int flags = 0;  // KC_BOLD, KC_ITALIC, KC_UNDERLINE
    double height = 0;
    Color color = black;
    bool upwards = false;  // turned to read from bottom to top
};

// Text sizes are measured against the diagonal of the picture, but in a smaller picture than this one text shrinks no
// further.
inline constexpr double least_text_diagonal = 500;

class Device {
public:
    virtual ~Device() = default;

    virtual Point size() const = 0;
    // The diagonal that text sizes are measured against: the picture's own, so that text keeps its place in a picture
    // of any size, as on paper or in an image.
    virtual double text_diagonal() const { return std::max(std::hypot(size().x, size().y), least_text_diagonal); }
    virtual void fill(std::span<const Point> polygon, Color color) = 0;
    virtual void stroke(std::span<const Point> path, Color color, double width) = 0;
    virtual void text(Point anchor, Align align, std::string_view text, const TextStyle& style) = 0;
    virtual double text_width(std::string_view text, const TextStyle& style) = 0;
};

}  // namespace kov::chart
