#include "kovchart/drawing/scale.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <tuple>

namespace kov::chart {
namespace {

constexpr double decade = 10;
constexpr double most_ticks = 500;
constexpr double farthest_position = 1000;
constexpr double slack = 1e-9;           // of a step: absorbs the rounding of a division
constexpr double narrowest_span = 1e-7;  // of the values: labels could not tell closer ticks apart
constexpr double smallest_span = 1e-290;

// 1, 2 or 5 times a power of ten, and not less than `rough`.
double round_step(double rough) {
    const double power = std::pow(decade, std::floor(std::log10(rough)));
    for (const double factor : {1, 2, 5}) {
        if (factor * power >= rough * (1 - slack)) return factor * power;
    }
    return decade * power;
}

struct Ends {
    std::optional<double> low;
    std::optional<double> high;
};

// Ends that contradict each other are both left open.
Ends fixed_ends(std::optional<double> low, std::optional<double> high) {
    if (low && high && *high - *low <= std::max(std::abs(*low) * narrowest_span, smallest_span)) return {};
    return {low, high};
}

// The fixed ends, else those of the data, moved apart by `width` when they meet or cross.
std::pair<double, double> rough_ends(const Ends& fixed, double least, double greatest, double width) {
    const double low = fixed.low.value_or(least);
    const double high = fixed.high.value_or(greatest);
    if (fixed_ends(low, high).low) return {low, high};
    if (fixed.low) return {low, low + width};
    if (fixed.high) return {high - width, high};
    return {low == 0 ? 0 : low - width, high + width};
}

}  // namespace

void Extent::include(double value) {
    least = std::min(least.value_or(value), value);
    greatest = std::max(greatest.value_or(value), value);
    if (value > 0) least_positive = std::min(least_positive.value_or(value), value);
}

Scale Scale::of_values(const Axis& axis, const Extent& extent, int wanted_ticks) {
    Scale scale;
    axis.scale == KC_LINEAR ? scale.choose_linear(axis, extent, wanted_ticks)
                            : scale.choose_logarithmic(axis, extent, wanted_ticks);
    if (axis.labels.empty()) return scale;

    for (size_t index = 0; Tick & tick : scale.ticks_) {
        tick.label = index < axis.labels.size() ? axis.labels[index] : std::string();
        ++index;
    }
    return scale;
}

Scale Scale::of_categories(const Axis& axis, int count) {
    const double last_possible = std::max<double>(count, most_ticks);
    const double first = std::clamp(std::ceil(axis.minimum.value_or(1)), 1.0, last_possible);
    const double last = std::clamp(std::floor(axis.maximum.value_or(count)), first, last_possible);

    Scale scale;
    scale.low_ = first - 0.5;
    scale.high_ = last + 0.5;
    const double step = std::max({std::round(axis.ticks.major), std::ceil((last - first) / most_ticks), 1.0});
    for (double category = first; category <= last; category += step) {
        const auto index = static_cast<size_t>(category) - 1;
        const std::string label = axis.labels.empty()          ? value_text(category)
                                  : index < axis.labels.size() ? axis.labels[index]
                                                               : "";
        scale.ticks_.push_back({scale.position(category), label});
    }
    for (const double level : scale.multiples(axis.ticks.minor)) scale.minor_ticks_.push_back(scale.position(level));
    return scale;
}

void Scale::choose_linear(const Axis& axis, const Extent& extent, int wanted_ticks) {
    const Ends fixed = fixed_ends(axis.minimum, axis.maximum);
    const double least = extent.least.value_or(0);
    const double magnitude = std::abs(fixed.low.value_or(fixed.high.value_or(least)));
    std::tie(low_, high_) = rough_ends(fixed, least, extent.greatest.value_or(0), std::max(magnitude / decade, 1.0));

    const double span = high_ - low_;
    const double step = axis.ticks.major * most_ticks > span ? axis.ticks.major : round_step(span / wanted_ticks);
    if (!fixed.low) low_ = std::floor(low_ / step + slack) * step;
    if (!fixed.high) high_ = std::ceil(high_ / step - slack) * step;
    if (high_ <= low_) high_ = low_ + step;

    for (const double value : multiples(step)) ticks_.push_back({position(value), value_text(value)});
    for (const double value : multiples(axis.ticks.minor)) minor_ticks_.push_back(position(value));
}

void Scale::choose_logarithmic(const Axis& axis, const Extent& extent, int wanted_ticks) {
    base_ = axis.scale == KC_COMMON_LOG ? decade : std::numbers::e;
    const auto level_of = [&](std::optional<double> value) {
        return value > 0 ? std::optional(std::log(*value) / std::log(base_)) : std::nullopt;
    };
    const Ends fixed = fixed_ends(level_of(axis.minimum), level_of(axis.maximum));
    // The least value stays above the start, so that its bar can be seen.
    const double least = std::ceil(level_of(extent.least_positive).value_or(1) - slack) - 1;
    const double greatest = std::ceil(level_of(extent.greatest).value_or(1) - slack);
    std::tie(low_, high_) = rough_ends(fixed, least, greatest, 1);

    // Here the increments count powers, and a minor one asks for the multiples in between.
    const double step = std::max(axis.ticks.major >= 1 ? std::round(axis.ticks.major) : 1,
                                 std::ceil((high_ - low_) / wanted_ticks / 2));
    for (const double level : multiples(step))
        ticks_.push_back({position_of_level(level), value_text(std::pow(base_, level))});
    if (axis.ticks.minor <= 0 || step > 1) return;
    for (double level = std::floor(low_); level < high_; ++level) {
        for (int factor = 2; factor < base_; ++factor) {
            const double at = position_of_level(level + *level_of(factor));
            if (at >= 0 && at <= 1) minor_ticks_.push_back(at);
        }
    }
}

std::vector<double> Scale::multiples(double step) const {
    std::vector<double> levels;
    if (step <= 0 || high_ - low_ > step * (most_ticks + 2)) return levels;
    const double first = std::ceil(low_ / step - slack);
    const double count = std::min(std::floor(high_ / step + slack) - first, most_ticks + 2);
    for (int index = 0; index <= count; ++index) levels.push_back((first + index) * step);
    return levels;
}

double Scale::position_of_level(double level) const {
    return std::clamp((level - low_) / (high_ - low_), -farthest_position, farthest_position);
}

double Scale::position(double value) const {
    if (base_ == 0) return position_of_level(value);
    return value > 0 ? position_of_level(std::log(value) / std::log(base_)) : -slack;
}

double Scale::clamped_position(double value) const { return std::clamp(position(value), 0.0, 1.0); }

}  // namespace kov::chart
