#pragma once

#include <string_view>

#include "kpl/calc/evaluation.h"

namespace kov {

// Parses and runs the expression at the cursor. Its steps go to the cache when they would be the same on every run.
bool calc_parse(Evaluation& evaluation, std::string_view& cursor, ParseGoal goal, Flags<CalcOption> options,
                CalcCache* cache);

}  // namespace kov
