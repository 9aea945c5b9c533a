// Writing into the fields and variables that receive results.
#pragma once

namespace kov {

struct reference_rec;

// Empties every occurrence.
void dm_clear_target(const reference_rec& target);

}  // namespace kov
