#include "kovchart/drawing/render.h"

#include <algorithm>

namespace kov::chart {
namespace {

constexpr double lowest_title = 0.25;   // of the picture's height
constexpr double smallest_title = 0.6;  // of its own size: a title shrinks this far before it is cut

// Answers what is left below them.
Rect draw_titles(Canvas& canvas) {
    const Rect& bounds = canvas.bounds();
    Rect area = bounds.inset(canvas.gap());
    for (const TextLine& line : canvas.chart().titles) {
        TextStyle style = canvas.text_style(line.size);
        const double width = canvas.extent(line.text, style).x;
        if (width <= 0) continue;
        style.height *= std::clamp(area.width() / width, smallest_title, 1.0);

        // The position is that of the line's lower edge.
        const double height = style.height * line_spacing;
        const double wanted = bounds.bottom * std::min(1 - static_cast<double>(line.y) / per_mille, lowest_title);
        const double bottom = std::max(wanted, area.top + height);
        canvas.label({bounds.right * line.x / per_mille, bottom - height / 2},
                     canvas.shortened(line.text, style, area.width()), style);
        area.top = bottom;
    }
    if (area.top > canvas.gap()) area.top += canvas.gap();
    return area;
}

}  // namespace

std::vector<Region> render(const Chart& chart, Device& device) {
    Canvas canvas(chart, device);
    canvas.fill(canvas.bounds().inset(-1).corners(), canvas.background());

    const Rect area = draw_titles(canvas);
    if (area.width() > 0 && area.height() > 0) (chart.type.type == KC_PIE ? draw_pie : draw_plot)(canvas, area);
    return canvas.take_regions();
}

}  // namespace kov::chart
