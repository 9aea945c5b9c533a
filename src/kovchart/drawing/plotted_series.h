// The series of a chart with axes, as points: stacked, turned into percentages and given their room in a category.
#pragma once

#include <vector>

#include "kovchart/chart.h"

namespace kov::chart {

struct Datum {
    double x = 0;
    double base = 0;  // where a bar or an area starts
    double top = 0;
    double value = 0;  // as given
    bool follows_gap = false;
};

// The part of its category that a bar takes, from the category's middle, in category widths.
struct Band {
    double from = 0;
    double to = 0;
};

enum class Role { ordinary, unseen, high_low, close, open };

struct PlottedSeries {
    bool is_filled() const {
        return role == Role::ordinary && (look().style == KC_STYLE_BAR || look().style == KC_STYLE_AREA);
    }
    const kc_series_rec& look() const { return source->look; }

    const Series* source = nullptr;
    Role role = Role::ordinary;
    Band band;
    std::vector<Datum> data;
};

std::vector<PlottedSeries> plotted_series(const Chart& chart);

}  // namespace kov::chart
