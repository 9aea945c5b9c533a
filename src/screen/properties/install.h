#pragma once

#include <span>

#include "fields/constants.h"

namespace kov {

// Makes the constants known to KPL, and each PR_ one also as a property, in lower case and without the prefix.
void register_property_names(std::span<const SymbolicConstant> constants);

// Registers the base properties, and their functions and constants for KPL. Only the first call does anything.
void properties_install();

}  // namespace kov
