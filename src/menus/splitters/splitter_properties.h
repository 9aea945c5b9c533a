#pragma once

namespace kov {

// Registers the properties of splitters and panes.
void splitter_install_properties();

}  // namespace kov
