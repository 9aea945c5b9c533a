#pragma once

namespace kov {

// Adds the grid as a type of graph and its members as a kind of field, with the grids' own opcodes and the conversion
// of sizes to characters.
void wc_install_grids();

}  // namespace kov
