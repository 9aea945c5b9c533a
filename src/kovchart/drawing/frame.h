// The axes of a chart, and the space between them.
#pragma once

#include <array>
#include <span>

#include "kovchart/drawing/canvas.h"
#include "kovchart/drawing/plotted_series.h"
#include "kovchart/drawing/scale.h"

namespace kov::chart {

// A place in the data space is a Point of positions: x along the x axis and y along a y axis, each from 0 to 1.
class Frame {
public:
    // Takes from the area what the labels of the axes need.
    Frame(Canvas& canvas, std::span<const PlottedSeries> series, const Rect& area);

    bool has_room() const { return data_area_.width() > 0 && data_area_.height() > 0; }
    const Rect& data_area() const { return data_area_; }
    const Scale& scale(int axis) const { return axes_[axis].scale; }
    bool is_horizontal() const { return chart_.type.orientation == KC_HORIZONTAL; }
    // From the front of the data space to its back; nothing without 3-D.
    Point depth() const { return depth_; }
    Point to_picture(Point place) const;

    void draw_grid();  // behind the data
    void draw_axes();  // over it

private:
    struct AxisLayout {
        bool is_shown = false;
        bool runs_across = false;  // in the picture
        bool at_far_side = false;  // the top or the right
        Scale scale;
        std::vector<Tick> labels;
        double label_room = 0;  // away from the axis
        double offset = 0;      // from the data space: a second axis on one side lies outside the first
    };

    void choose_scales(std::span<const PlottedSeries> series, const Rect& area);
    void choose_labels(AxisLayout& layout, const Rect& area);
    double title_room(int axis);
    void take_margins(const Rect& area);

    // Where a position on the axis lies in the picture, at a position across it.
    Point along(int axis, double position, double across) const;
    Point outwards(const AxisLayout& layout) const;
    Point on_axis(int axis, double position, bool at_edge = false) const;
    void draw_ticks(int axis);
    void draw_tick_labels(int axis);
    void draw_title(int axis);

    Canvas& canvas_;
    const Chart& chart_;
    TextStyle style_;
    std::array<AxisLayout, KC_AXIS_COUNT> axes_;
    Rect data_area_;
    Point depth_;
};

}  // namespace kov::chart
