// Where values lie along an axis, and where its ticks go.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "kovchart/chart.h"

namespace kov::chart {

// The least and the greatest of the values that an axis has to show.
struct Extent {
    void include(double value);

    std::optional<double> least;
    std::optional<double> greatest;
    std::optional<double> least_positive;
};

struct Tick {
    double position = 0;
    std::string label;
};

// Positions run from 0 at the start of the axis to 1 at its end.
class Scale {
public:
    Scale() = default;
    // Ends and ticks that the axis leaves open are chosen round, for about `wanted_ticks`.
    static Scale of_values(const Axis& axis, const Extent& extent, int wanted_ticks);
    // The values 1 to `count`, each in the middle of a band of its own.
    static Scale of_categories(const Axis& axis, int count);

    // Values beyond the ends lie outside 0 to 1, but not far. What a logarithm cannot show lies just before the start.
    double position(double value) const;
    double clamped_position(double value) const;
    const std::vector<Tick>& ticks() const { return ticks_; }
    const std::vector<double>& minor_ticks() const { return minor_ticks_; }

private:
    void choose_linear(const Axis& axis, const Extent& extent, int wanted_ticks);
    void choose_logarithmic(const Axis& axis, const Extent& extent, int wanted_ticks);
    // The multiples of `step` that lie on the axis; none when there would be too many.
    std::vector<double> multiples(double step) const;
    double position_of_level(double level) const;

    // A level is a value, or on a logarithmic axis its logarithm.
    double low_ = 0;
    double high_ = 1;
    double base_ = 0;  // 0: linear
    std::vector<Tick> ticks_;
    std::vector<double> minor_ticks_;
};

}  // namespace kov::chart
