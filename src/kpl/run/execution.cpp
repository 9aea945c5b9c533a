#include "kpl/run/execution.h"

#include <kov/messages.h>

#include "runtime/text.h"

namespace kov {

CalcError Execution::take_reference(calc_ref_rec& parsed, reference_rec& target, Flags<CalcOption> options) {
    const CalcError unresolved = error(SM_FNUM);
    if (calc_eval_reference(parsed, text, place(), options)) return unresolved;
    const std::optional<reference_rec> found = ref_from_parse(parsed, place().occurrence, RefAccess::write);
    if (!found || found->names_several()) return unresolved;
    target = *found;
    return {};
}

CalcError Execution::take_target(HeldTarget& target) {
    calc_ref_rec parsed;
    reference_rec reference;
    const CalcError failure = take_reference(parsed, reference);
    if (!failure) target = HeldTarget(reference);
    return failure;
}

CalcError Execution::expect_end() const {
    const std::string_view rest = text.empty() ? text : rt_skip_blanks(text);
    return rest.empty() ? CalcError() : CalcError{SM_EXCESS, rest.data()};
}

}  // namespace kov
