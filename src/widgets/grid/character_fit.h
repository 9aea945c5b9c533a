#pragma once

#include "px/opcodes.h"

namespace kov {

// How many characters and rows a size in pixels holds for a field, a label or a grid, in its own font and frame.
void wc_size_to_chars(CharacterFit& fit);

}  // namespace kov
