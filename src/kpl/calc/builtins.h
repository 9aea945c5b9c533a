// The functions of calc that are written with "@".
#pragma once

#include <optional>
#include <string_view>

#include "kpl/calc/evaluation.h"

namespace kov {

struct calc_builtin_rec {
    std::string_view name;  // without its "@"
    // Either it computes a value from the whole argument list, in place of the operand below the arguments...
    bool (*compute)(Evaluation& evaluation, Operand& result) = nullptr;
    // ...or it finds an object under a parent (0 for none): its id, or a negative property code.
    int (*find_by_name)(int parent_id, std::string_view name) = nullptr;
    int (*find_by_number)(int parent_id, int number) = nullptr;
    bool argument_optional = false;

    bool takes_parent() const { return compute == nullptr; }
};

// By the name as it is written, with its "@"; null when it is no built-in.
const calc_builtin_rec* calc_builtin_lookup(std::string_view name);

// The day number of a date in the format of the message SM_CALC_DATE.
std::optional<int> calc_date_literal(std::string_view text);

namespace calc_step {

// The step's name is that of the built-in.
bool builtin(Evaluation& evaluation, const Step& step);
// The same after "parent!".
bool builtin_of_parent(Evaluation& evaluation, const Step& step);

}  // namespace calc_step
}  // namespace kov
