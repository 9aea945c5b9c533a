// Geometry of the lines through a series' points.
#pragma once

#include "kovchart/drawing/canvas.h"

namespace kov::chart {

// A smooth curve through all the points.
Path smoothed(const Path& path);
// The straight line that fits the points best, from the least x to the greatest; empty when there is none.
Path trend_of(const Path& points);
// The pieces of the path that lie in the square from 0 to 1.
std::vector<Path> clipped(const Path& path);

}  // namespace kov::chart
