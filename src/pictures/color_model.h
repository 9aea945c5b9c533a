// Colour values, 0x00bbggrr, and the shades that are derived from them.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kov {

using Rgb = std::uint32_t;

constexpr Rgb make_rgb(int red, int green, int blue) {
    return static_cast<Rgb>((red & 0xFF) | (green & 0xFF) << 8 | (blue & 0xFF) << 16);
}
constexpr int red_of(Rgb color) { return color & 0xFF; }
constexpr int green_of(Rgb color) { return color >> 8 & 0xFF; }
constexpr int blue_of(Rgb color) { return color >> 16 & 0xFF; }

// "255 / 0 / 0"; nothing unless the text begins with three such numbers.
std::optional<Rgb> mw_color_from_rgb_text(std::string_view text);

struct Hsl {
    int hue = 0;         // degrees
    int saturation = 0;  // 0 to 255
    int lightness = 0;   // 0 to 255
};
Hsl mw_rgb_to_hsl(Rgb color);
Rgb mw_hsl_to_rgb(Hsl color);

enum class Shade { contrasting, darker, lighter };
Rgb mw_color_contrast(Rgb color, Shade shade);

}  // namespace kov
