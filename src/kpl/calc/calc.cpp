#include "kpl/calc/calc.h"

#include <utility>

#include <kov/messages.h>

#include "kpl/calc/evaluation.h"
#include "kpl/calc/numerals.h"
#include "runtime/text.h"

namespace kov {
namespace {

bool parse_reference(Evaluation& evaluation, std::string_view& cursor, Flags<CalcOption> options) {
    if (!evaluation.parse(cursor, ParseGoal::reference, options)) return false;
    return evaluation.top().is_reference() || evaluation.fail(SM_FNUM, evaluation.top().position);
}

}  // namespace

CalcError calc_eval_value(calc_value_rec& value, CalcTypes wanted, std::string_view& cursor, CalcPlace place,
                          Flags<CalcOption> options, CalcCache* cache) {
    Evaluation evaluation(cursor, place, cache);
    if (!evaluation.parse(cursor, ParseGoal::value, options)) return evaluation.error();
    return finish_value(evaluation, value, value_types(wanted));
}

CalcError finish_value(Evaluation& evaluation, calc_value_rec& value, CalcTypes wanted) {
    Operand& result = evaluation.top();
    if (!evaluation.convert(result, wanted)) return evaluation.error();
    if (result.is_reference()) result.record();
    if (result.value.type == CalcType::field_text) {
        const CalcType kind = kind_of_field_text(result.value);
        evaluation.convert(result, kind == CalcType::field_text ? CalcType::string : kind);
    }
    value = std::move(result.value);
    return evaluation.error();
}

CalcError calc_eval_reference(calc_ref_rec& reference, std::string_view& cursor, CalcPlace place,
                              Flags<CalcOption> options) {
    Evaluation evaluation(cursor, place);
    if (parse_reference(evaluation, cursor, options)) {
        reference = std::move(evaluation.top().record());
        if (reference.substring_length == calc_ref_rec::to_the_end) reference.substring_length = 0;
    }
    return evaluation.error();
}

CalcError calc_check_reference(std::string_view& cursor, int field, Flags<CalcOption> options) {
    Evaluation evaluation(cursor, {.field = field});
    evaluation.check_only = true;
    parse_reference(evaluation, cursor, options);
    return evaluation.error();
}

CalcError calc_check_value_text(std::string_view text, Flags<CalcOption> options) {
    Evaluation evaluation(text, {});
    evaluation.check_only = true;
    std::string_view cursor = text;
    const bool parsed = evaluation.parse(cursor, ParseGoal::value, options);
    if (evaluation.shape_unknown) return {};
    if (!parsed) return evaluation.error();
    const std::string_view rest = rt_skip_blanks(cursor);
    return rest.empty() ? CalcError() : CalcError{SM_EXCESS, rest.data()};
}

CalcError calc_check_reference_text(std::string_view text, int field, Flags<CalcOption> options) {
    if (const CalcError error = calc_check_reference(text, field, options)) return error;
    return trim(text).empty() ? CalcError() : CalcError{SM_EXCESS, text.data()};
}

}  // namespace kov
