// The transaction manager's names for KPL: its constants, statement kinds and property numbers.
#pragma once

#include <span>

#include "fields/constants.h"

namespace kov {

std::span<const SymbolicConstant> tm_constants();
void tm_constants_install();

}  // namespace kov
