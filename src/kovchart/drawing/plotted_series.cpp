#include "kovchart/drawing/plotted_series.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace kov::chart {
namespace {

constexpr double bars_width = 0.7;     // of a category
constexpr double overlap_shift = 0.5;  // of a bar
constexpr double whole_in_percent = 100;

std::vector<Datum> data_of(const Series& series, bool has_x) {
    std::vector<Datum> data;
    bool follows_gap = true;
    for (size_t index = 0; index < series.values.size(); ++index) {
        const std::optional<double> value = series.values[index];
        const std::optional<double> x = !has_x                           ? std::optional(static_cast<double>(index + 1))
                                        : index < series.x_values.size() ? series.x_values[index]
                                                                         : std::nullopt;
        if (value && x) data.push_back({*x, 0, *value, *value, follows_gap});
        follows_gap = !value || !x;
    }
    return data;
}

// The first series becomes the lines from low to high.
void assign_high_low_roles(std::vector<PlottedSeries>& all) {
    constexpr Role roles[] = {Role::high_low, Role::unseen, Role::close, Role::open};
    for (size_t index = 0; index < std::min(all.size(), std::size(roles)); ++index) all[index].role = roles[index];
    if (all.empty()) return;

    const Values none;
    const Values& lows = all.size() > 1 ? all[1].source->values : none;
    for (Datum& datum : all[0].data) {
        const auto index = static_cast<size_t>(datum.x) - 1;
        datum.base = index < lows.size() ? lows[index].value_or(datum.top) : datum.top;
    }
}

// Each axis has its own piles, and negative values go on one of their own.
void stack(const std::vector<PlottedSeries*>& filled, bool in_percent) {
    std::map<std::pair<int, double>, double> totals;
    for (const PlottedSeries* series : filled) {
        for (const Datum& datum : series->data) totals[{series->look().axis, datum.x}] += std::abs(datum.value);
    }

    std::map<std::tuple<int, double, bool>, double> heights;
    for (PlottedSeries* series : filled) {
        for (Datum& datum : series->data) {
            const double total = totals[{series->look().axis, datum.x}];
            double& height = heights[{series->look().axis, datum.x, datum.value < 0}];
            datum.base = height;
            height += in_percent && total > 0 ? datum.value / total * whole_in_percent : datum.value;
            datum.top = height;
        }
    }
}

void assign_bands(std::vector<PlottedSeries*> bars, int bar_type, bool stacked) {
    std::erase_if(bars, [](const PlottedSeries* series) { return series->look().style != KC_STYLE_BAR; });
    const auto on_y2 = [](const PlottedSeries* series) { return series->look().axis == KC_AXIS_Y2; };
    const bool two_piles = std::ranges::any_of(bars, on_y2) && !std::ranges::all_of(bars, on_y2);

    const auto places = static_cast<double>(stacked ? 1 + two_piles : bars.size());
    const double room = bar_type == KC_STEP ? 1 : bars_width;
    const double shift = bar_type == KC_OVERLAP ? overlap_shift : 1;
    const double width = room / (1 + (places - 1) * shift);
    for (int index = 0; PlottedSeries * series : bars) {
        const int place = stacked ? two_piles && on_y2(series) : index++;
        const double from = place * shift * width - room / 2;
        series->band = {from, from + width};
    }
}

}  // namespace

std::vector<PlottedSeries> plotted_series(const Chart& chart) {
    std::vector<PlottedSeries> all;
    for (const Series& series : chart.series) {
        all.push_back({&series, Role::ordinary, {}, data_of(series, chart.type.type == KC_XY)});
    }
    if (chart.type.type == KC_HIGH_LOW) assign_high_low_roles(all);

    std::vector<PlottedSeries*> filled;
    for (PlottedSeries& series : all) {
        if (series.is_filled()) filled.push_back(&series);
    }
    const int bar_type = chart.type.bar_type;
    const bool stacked = bar_type == KC_STACK || bar_type == KC_FLOATING || bar_type == KC_PERCENT;
    if (stacked) stack(filled, bar_type == KC_PERCENT);
    assign_bands(filled, bar_type, stacked);
    if (bar_type == KC_FLOATING && filled.size() > 1) filled.front()->role = Role::unseen;
    return all;
}

}  // namespace kov::chart
