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

// What a plain name before a parenthesis stands for at this moment, by the checks in their order: a target (a
// variable, a field or group of the current screen, a global, an entry of a local data block or a constant), of which
// the parenthesis takes a substring; else an installed native function, whose row `native` is given; else a procedure.
// With `kept`, which a step of a lasting text holds, the answer found is kept and taken again while it holds.
inline CalledName::Meaning meaning_of_called_name(std::string_view name, VariableLookup* lookup, CalledName* kept,
                                                  const installed_function_rec*& native);
// The search that it makes when nothing kept holds.
CalledName::Meaning find_meaning_of_called_name(std::string_view name, VariableLookup* lookup, CalledName* kept,
                                                const installed_function_rec*& native);
inline CalledName::Meaning meaning_of_called_name(std::string_view name, VariableLookup* lookup, CalledName* kept,
                                                  const installed_function_rec*& native) {
    if (const kpl_frame_rec* const frame = kept ? running_frame() : nullptr) {
        const CalledName::Meaning meaning = kept->meaning(*frame, name);
        native = kept->native();
        if (meaning != CalledName::Meaning::unknown) return meaning;
    }
    return find_meaning_of_called_name(name, lookup, kept, native);
}

// Calls the KPL procedure `name` as a call in an expression does. `kept` is the procedure that a call site of a
// lasting text keeps, or null.
CallResult call_kpl_procedure(KeptProcedure* kept, std::string_view name, const ArgumentTexts& arguments);
// A procedure's result as the expression that called it sees it: field text. A plain integer keeps its digits
// unwritten.
void pass_on(calc_value_rec& value);

namespace calc_step {

// name(...) is a substring when the name stands for something at this moment, and otherwise a call.
bool call_or_substring(Evaluation& evaluation, const Step& step);

}  // namespace calc_step
}  // namespace kov
