// The HTML map of an exported image.
#pragma once

#include <span>
#include <string>

#include "kovchart/drawing/canvas.h"

namespace kov::chart {

std::string image_map(std::string_view name, std::span<const Region> regions);

}  // namespace kov::chart
