// Writes GIF images.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "kovchart/chart.h"

namespace kov::chart {

struct ImageSettings {
    int width = 640;
    int height = 480;
    bool interlaced = false;
    std::optional<Color> transparent;
};

// The pixels come row by row from the top. Beyond 256 colours, the rarer ones become the nearest of the others.
std::string encode_gif(std::span<const Color> pixels, const ImageSettings& settings);

}  // namespace kov::chart
