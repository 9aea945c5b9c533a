#pragma once

namespace kov {

// Registers the base properties, and their functions and constants for KPL. Only the first call does anything.
void properties_install();

}  // namespace kov
