// The legend: which colour stands for what.
#pragma once

#include "kovchart/drawing/canvas.h"

namespace kov::chart {

struct LegendEntry {
    std::string label;
    kc_series_rec look;
};

class LegendBox {
public:
    // Entries without a label are left out, and so are those that do not fit the area.
    LegendBox(Canvas& canvas, std::vector<LegendEntry> entries, const Rect& area);

    // What is left of the area for the chart itself.
    Rect remaining_area() const;
    // Fixes its place, which labels then keep clear of. It is drawn last, over the data.
    void place(const Rect& data_area);
    void draw();

private:
    bool is_shown() const { return !entries_.empty(); }
    bool runs_across() const;
    void draw_entry(const LegendEntry& entry, Point start);

    Canvas& canvas_;
    const Legend& legend_;
    std::vector<LegendEntry> entries_;
    Rect area_;
    TextStyle style_;
    std::string title_;
    Point cell_;
    size_t columns_ = 1;
    Point size_;
    Rect box_;
};

}  // namespace kov::chart
