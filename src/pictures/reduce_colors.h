#pragma once

#include <optional>

#include "pictures/dib.h"

namespace kov {

enum class Dither { no, yes };

// A 24-bit bitmap as one of 8 bits with at most `most_colors` colours. One that has no more keeps every pixel exactly.
// Nothing for another depth, or a count outside 2 to 256.
std::optional<Dib> reduce_colors(const Dib& original, int most_colors, Dither dither);

}  // namespace kov
