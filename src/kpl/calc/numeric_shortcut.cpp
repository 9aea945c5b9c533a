#include "kpl/calc/numeric_shortcut.h"

#include <algorithm>

#include "kpl/calc/numerals.h"
#include "kpl/calc/operators.h"

namespace kov {
namespace {

using enum NumericShortcut::Operation;

constexpr std::size_t max_depth = 8;

struct OperatorStep {
    StepAction action;
    NumericShortcut::Operator taken;
};

constexpr OperatorStep operators[] = {
    {calc_step::add, {add, CalcType::real, CalcType::real}},
    {calc_step::subtract, {subtract, CalcType::real, CalcType::real}},
    {calc_step::multiply, {multiply, CalcType::real, CalcType::real}},
    {calc_step::equal, {equal, CalcType::real, CalcType::logical}},
    {calc_step::not_equal, {not_equal, CalcType::real, CalcType::logical}},
    {calc_step::less, {less, CalcType::real, CalcType::logical}},
    {calc_step::less_or_equal, {less_or_equal, CalcType::real, CalcType::logical}},
    {calc_step::greater, {greater, CalcType::real, CalcType::logical}},
    {calc_step::greater_or_equal, {greater_or_equal, CalcType::real, CalcType::logical}},
    {calc_step::logical_and, {logical_and, CalcType::logical, CalcType::logical}},
    {calc_step::logical_or, {logical_or, CalcType::logical, CalcType::logical}},
};

}  // namespace

const NumericShortcut::Operator* NumericShortcut::operator_of(const Step& step) {
    const OperatorStep* const found = std::ranges::find(operators, step.action, &OperatorStep::action);
    return found == std::end(operators) ? nullptr : &found->taken;
}

std::optional<NumericShortcut> NumericShortcut::of(std::span<const Step> steps) {
    if (steps.size() < 2) return std::nullopt;  // A lone operand keeps its own type.
    NumericShortcut shortcut;
    std::vector<CalcType> types;
    for (const Step& step : steps) {
        const calc_value_rec& value = step.literal;
        if (step.action == calc_step::push_name) {
            shortcut.instructions_.push_back({.operation = variable, .name = step.name});
            types.push_back(CalcType::real);
        } else if (value.type == CalcType::integer || value.type == CalcType::real) {
            shortcut.instructions_.push_back({literal, value.type == CalcType::real ? value.real : value.integer});
            types.push_back(CalcType::real);
        } else {
            const Operator* const found = operator_of(step);
            if (!found || types.size() < 2 || types.end()[-1] != found->operands ||
                types.end()[-2] != found->operands) {
                return std::nullopt;
            }
            shortcut.instructions_.push_back({found->operation});
            types.pop_back();
            types.back() = found->result;
        }
        if (types.size() > max_depth) return std::nullopt;
    }
    shortcut.result_type_ = types.back();
    const std::vector<Instruction>& made = shortcut.instructions_;
    shortcut.variable_with_literal_ = made.size() == 3 && made[0].operation == variable && made[1].operation == literal;
    return shortcut;
}

bool NumericShortcut::run(calc_value_rec& result) const {
    double top = 0;
    if (!run(top)) return false;
    result.type = result_type_;
    result.real = result_type_ == CalcType::real ? top : 0;
    result.integer = result_type_ == CalcType::logical && top != 0;
    return true;
}

bool NumericShortcut::run_instructions(kpl_frame_rec* frame, double& result) const {
    double stack[max_depth + 1];
    double* below = stack;
    double top = 0;
    for (const Instruction& instruction : instructions_) {
        if (instruction.operation == literal) {
            *below++ = top;
            top = instruction.literal;
        } else if (instruction.operation == variable) {
            const kpl_var_rec* const found = frame ? instruction.lookup.find(*frame, instruction.name) : nullptr;
            std::int32_t number = 0;
            if (!found || found->occurrences() != 1 || !found->first_integer(number)) return false;
            *below++ = top;
            top = number;
        } else {
            top = apply(instruction.operation, *--below, top);
        }
    }
    result = top;
    return true;
}

}  // namespace kov
