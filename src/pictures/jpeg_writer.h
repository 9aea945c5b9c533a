// Pictures written as JPEG.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pictures/dib.h"

namespace kov {

// One row, counted from the top, as 8-bit red, green and blue. Indexed pixels go through the colour table; 16-bit
// pixels are 5-5-5, or 5-6-5 when the bit fields give green the mask 0x7E0. Not for run-length compression.
std::vector<std::uint8_t> dib_rgb_row(const Dib& dib, int row);

// A baseline JPEG of the picture at a quality from 0 to 100; nothing when the library fails.
std::optional<std::string> encode_jpeg(const Dib& dib, int quality);

}  // namespace kov
