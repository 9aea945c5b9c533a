// Turns a fetched value into what its target wants.
#pragma once

#include "dm/data/column.h"

namespace kov {

// Stores a value of the column at an occurrence of `target`. One that the target does not have is passed over.
// 0 or a message number.
int dm_store_value(const Column& column, Target& target, int occurrence, Cell cell);

// Validates the occurrences whose marks ask for it. This runs the application's code, so it waits until the rows are
// stored. False when there were none.
bool dm_validate_stored();

}  // namespace kov
