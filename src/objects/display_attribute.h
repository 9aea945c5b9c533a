#pragma once

#include <cstdint>

#include <kov/display_attributes.h>

namespace kov {

// A word of the bits of <kov/display_attributes.h>. Files keep its low 16 bits.
using DisplayAttribute = std::uint32_t;

// How far the background colour and highlight lie above their foreground twins.
inline constexpr int background_shift = 8;

}  // namespace kov
