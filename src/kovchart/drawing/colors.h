// Arithmetic on colours.
#pragma once

#include <array>

#include "kovchart/chart.h"

namespace kov::chart {

inline constexpr int brightest = 255;

constexpr Color rgb(int red, int green, int blue) { return static_cast<Color>(red << 16 | green << 8 | blue); }

constexpr std::array<int, 3> components(Color color) {
    return {static_cast<int>(color >> 16) & brightest, static_cast<int>(color >> 8) & brightest,
            static_cast<int>(color) & brightest};
}

// `share` of the way from one colour to the other.
constexpr Color blend(Color from, Color to, double share) {
    const auto part = [&](size_t index) {
        return static_cast<int>(components(from)[index] * (1 - share) + components(to)[index] * share);
    };
    return rgb(part(0), part(1), part(2));
}

constexpr Color shaded(Color color) { return blend(color, black, 0.3); }
constexpr Color lit(Color color) { return blend(color, white, 0.3); }

// Black or white, whichever reads better on the colour.
constexpr Color readable_on(Color color) {
    const auto [red, green, blue] = components(color);
    return 0.3 * red + 0.59 * green + 0.11 * blue > brightest / 2.0 ? black : white;
}

}  // namespace kov::chart
