// The devices that draw through GDI: a device context, a placeable metafile and a GIF image.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "kovchart/devices/gif_encoder.h"
#include "kovchart/drawing/canvas.h"

namespace kov::chart {

// On a screen's device context: its text keeps the size of the screen's, however large the picture.
void draw_in_context(const Chart& chart, HDC context, int width, int height);

// Nothing when GDI fails.
std::optional<std::string> metafile_of(const Chart& chart);

struct Image {
    std::string gif;
    std::vector<Region> regions;
};
std::optional<Image> image_of(const Chart& chart, const ImageSettings& settings);

}  // namespace kov::chart
