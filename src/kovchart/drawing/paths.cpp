#include "kovchart/drawing/paths.h"

#include <algorithm>
#include <optional>

namespace kov::chart {
namespace {

constexpr int curve_steps = 12;
constexpr double tolerance = 1e-6;

struct Stretch {
    double from = 0;
    double to = 1;
};

// The stretch of the way from one point to the other that lies in the square.
std::optional<Stretch> visible_stretch(Point from, Point to) {
    Stretch stretch;
    for (const auto coordinate : {&Point::x, &Point::y}) {
        const double start = from.*coordinate;
        const double change = to.*coordinate - start;
        if (change == 0) {
            if (start < -tolerance || start > 1 + tolerance) return std::nullopt;
            continue;
        }
        const double at_zero = (-tolerance - start) / change;
        const double at_one = (1 + tolerance - start) / change;
        stretch = {std::max(stretch.from, std::min(at_zero, at_one)), std::min(stretch.to, std::max(at_zero, at_one))};
    }
    return stretch.from <= stretch.to ? std::optional(stretch) : std::nullopt;
}

}  // namespace

// A Catmull-Rom spline.
Path smoothed(const Path& path) {
    if (path.size() < 3) return path;
    Path curve{path.front()};
    for (size_t index = 0; index + 1 < path.size(); ++index) {
        const Point from = path[index];
        const Point way = path[index + 1] - from;
        const Point leaving = (path[index + 1] - path[index > 0 ? index - 1 : 0]) * 0.5;
        const Point arriving = (path[std::min(index + 2, path.size() - 1)] - from) * 0.5;
        for (int step = 1; step <= curve_steps; ++step) {
            const double t = static_cast<double>(step) / curve_steps;
            curve.push_back(from + way * (t * t * (3 - 2 * t)) + leaving * (t * (1 - t) * (1 - t)) -
                            arriving * (t * t * (1 - t)));
        }
    }
    return curve;
}

Path trend_of(const Path& points) {
    Point mean;
    for (const Point point : points) mean = mean + point * (1.0 / static_cast<double>(points.size()));

    double covariance = 0;
    double variance = 0;
    for (const Point point : points) {
        covariance += (point.x - mean.x) * (point.y - mean.y);
        variance += (point.x - mean.x) * (point.x - mean.x);
    }
    if (variance < tolerance * tolerance) return {};

    const auto at = [&](double x) { return Point{x, mean.y + covariance / variance * (x - mean.x)}; };
    const auto [first, last] = std::ranges::minmax(points, {}, &Point::x);
    return {at(first.x), at(last.x)};
}

std::vector<Path> clipped(const Path& path) {
    std::vector<Path> pieces;
    bool continues = false;
    for (size_t index = 0; index + 1 < path.size(); ++index) {
        const std::optional<Stretch> stretch = visible_stretch(path[index], path[index + 1]);
        if (stretch) {
            const Point way = path[index + 1] - path[index];
            if (!continues) pieces.push_back({path[index] + way * stretch->from});
            pieces.back().push_back(path[index] + way * stretch->to);
        }
        continues = stretch && stretch->to == 1;
    }
    return pieces;
}

}  // namespace kov::chart
