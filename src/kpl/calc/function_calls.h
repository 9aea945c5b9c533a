#pragma once

#include <functional>
#include <vector>

#include "kpl/calc/evaluation.h"

namespace kov {

// The operand that a parenthesis held, and its followers; none for "()".
std::vector<std::reference_wrapper<Operand>> arguments_of(Operand& first);
// The same without a list.
template <typename Action>
void for_each_argument(Operand& first, Action action) {
    if (first.is_empty() && first.followers.empty()) return;
    action(first);
    for (Operand& follower : first.followers) action(follower);
}

namespace calc_step {

// name(...) is a substring when the name stands for something at this moment, and otherwise a call.
bool call_or_substring(Evaluation& evaluation, const Step& step);

}  // namespace calc_step
}  // namespace kov
