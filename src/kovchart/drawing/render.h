// Draws a chart.
#pragma once

#include "kovchart/drawing/canvas.h"

namespace kov::chart {

// The chart must be valid. Answers where its values lie in the picture.
std::vector<Region> render(const Chart& chart, Device& device);

// The two kinds of chart, each with its legend, in the area below the titles.
void draw_pie(Canvas& canvas, const Rect& area);
void draw_plot(Canvas& canvas, const Rect& area);

}  // namespace kov::chart
