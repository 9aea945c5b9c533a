#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "kpl/calc/evaluation.h"
#include "kpl/calls.h"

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

class ArgumentTexts;

// Whether a plain name before a parenthesis stands for something at this moment, which makes the parenthesis a
// substring: a variable (found through `lookup` when it is not null), a field, a global or a constant.
bool plain_name_is_target(std::string_view name, VariableLookup* lookup);

// The installed control function that a call of `name`, written at `step`, calls in place of a KPL procedure; null
// for none. `replaying`: the step comes from a cache, and keeps what the name stands for.
const installed_function_rec* installed_row(const Step& step, std::string_view name, bool replaying);
// Calls the KPL procedure `name`, written at `step`, as a call in an expression does, `replaying` as above.
CallResult call_kpl_procedure(const Step& step, std::string_view name, const ArgumentTexts& arguments, bool replaying);
// A procedure's result as the expression that called it sees it: field text. A plain integer keeps its digits
// unwritten.
void pass_on(calc_value_rec& value);

namespace calc_step {

// name(...) is a substring when the name stands for something at this moment, and otherwise a call.
bool call_or_substring(Evaluation& evaluation, const Step& step);

}  // namespace calc_step
}  // namespace kov
