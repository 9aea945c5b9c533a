#include "pictures/color_model.h"

#include <algorithm>
#include <charconv>

#include "runtime/text.h"

namespace kov {
namespace {

constexpr int full = 255;
constexpr int half = 128;
constexpr int circle = 360;
constexpr int sector = 60;

std::optional<int> take_component(std::string_view& text) {
    text = rt_skip_blanks(text);
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc()) return std::nullopt;
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    return static_cast<int>(value & full);
}

bool take_slash(std::string_view& text) {
    text = rt_skip_blanks(text);
    if (!text.starts_with('/')) return false;
    text.remove_prefix(1);
    return true;
}

int component(double low, double high, int hue) {
    hue = (hue % circle + circle) % circle;
    if (hue < sector) return static_cast<int>(low + (high - low) * hue / sector);
    if (hue < 3 * sector) return static_cast<int>(high);
    if (hue < 4 * sector) return static_cast<int>(low + (high - low) * (4 * sector - hue) / sector);
    return static_cast<int>(low);
}

int contrasting_grey(int lightness) {
    if (lightness < 96 || lightness > 160) return full - lightness;
    return lightness < half ? lightness + half - 1 : lightness - half;
}

// The opposite hue; a dull or very dark colour is also made livelier, and a very light one darker.
Hsl contrasting(Hsl color) {
    if (color.saturation == 0) return {0, 0, contrasting_grey(color.lightness)};
    const int boost = color.lightness + color.saturation < half ? 32 : 0;
    return {color.hue + circle / 2, color.saturation + boost + (color.saturation < 64 ? 64 : 0),
            color.lightness + boost + (color.lightness < 64 ? 64 : 0) - (color.lightness > 191 ? 64 : 0)};
}

// What is too dark to darken, or too light to lighten, goes the other way: the shade must differ.
int darker(int lightness) {
    if (lightness > 192) return lightness - 96;
    if (lightness > 64) return lightness - 64;
    return lightness > 32 ? 0 : 64;
}

int lighter(int lightness) {
    if (lightness < 160) return lightness + 96;
    return lightness < 240 ? full : 192;
}

}  // namespace

std::optional<Rgb> mw_color_from_rgb_text(std::string_view text) {
    const std::optional<int> red = take_component(text);
    const std::optional<int> green = red && take_slash(text) ? take_component(text) : std::nullopt;
    const std::optional<int> blue = green && take_slash(text) ? take_component(text) : std::nullopt;
    return blue ? std::optional(make_rgb(*red, *green, *blue)) : std::nullopt;
}

Hsl mw_rgb_to_hsl(Rgb color) {
    const int red = red_of(color);
    const int green = green_of(color);
    const int blue = blue_of(color);
    const auto [low, high] = std::minmax({red, green, blue});
    const int lightness = (high + low) / 2;
    if (high == low) return {0, 0, lightness};

    const double range = high - low;
    const double saturation = range / (lightness < half ? high + low : 2 * full - high - low) * full;
    const double sectors = red == high     ? (green - blue) / range
                           : green == high ? 2 + (blue - red) / range
                                           : 4 + (red - green) / range;
    const double hue = sector * sectors + (sectors < 0 ? circle : 0);
    return {static_cast<int>(hue), static_cast<int>(saturation), lightness};
}

Rgb mw_hsl_to_rgb(Hsl color) {
    const double lightness = color.lightness;
    const double saturation = color.saturation;
    const double high = color.lightness < half ? lightness * (1 + saturation / full)
                                               : lightness + saturation - lightness * saturation / full;
    const double low = 2 * lightness - high;
    return make_rgb(component(low, high, color.hue + 2 * sector), component(low, high, color.hue),
                    component(low, high, color.hue - 2 * sector));
}

Rgb mw_color_contrast(Rgb color, Shade shade) {
    Hsl hsl = mw_rgb_to_hsl(color);
    switch (shade) {
        case Shade::contrasting: hsl = contrasting(hsl); break;
        case Shade::darker: hsl.lightness = darker(hsl.lightness); break;
        case Shade::lighter: hsl.lightness = lighter(hsl.lightness); break;
    }
    return mw_hsl_to_rgb(hsl);
}

}  // namespace kov
