#include "kpl/calc/evaluation.h"

#include <algorithm>
#include <memory>

#include "fields/field_info.h"
#include "fields/reference.h"
#include "kpl/calc/parser.h"
#include "runtime/memory.h"
#include "runtime/messages.h"

namespace kov {
namespace {

// Each depth of nesting keeps its stack, so that an evaluation allocates nothing.
std::vector<Operand>& stack_at_this_depth() {
    auto& stacks = immortal<std::vector<std::unique_ptr<std::vector<Operand>>>>();
    while (stacks.size() <= Nesting::depth()) stacks.push_back(std::make_unique<std::vector<Operand>>());
    return *stacks[Nesting::depth()];
}

}  // namespace

calc_ref_rec& Operand::record() {
    if (!value.reference) {
        value.reference = std::make_shared<calc_ref_rec>();
        value.reference->name = name;
    }
    return *value.reference;
}

kpl_var_rec* Operand::variable() const {
    if (!is_plain_name()) return nullptr;
    return lookup ? lookup->find(name) : kpl_find_variable(name);
}

CalledName& Step::first_called_name() const {
    called = std::make_unique<CalledName>();
    return *called;
}

Evaluation::Evaluation(std::string_view whole_text, CalcPlace where, CalcCache* cache)
    : text(whole_text), place(where), cache_(cache), stack_(stack_at_this_depth()) {}

bool Evaluation::parse(std::string_view& cursor, ParseGoal goal, Flags<CalcOption> options) {
    if (Nesting::too_deep()) return fail(SM_TOO_DEEP, cursor.data());
    if (place.occurrence == -1) return fail(SM_FNUM, cursor.data());

    const CalcCache::Program* program = cache_ ? cache_->find(cursor.data(), rt_decimal_char()) : nullptr;
    replaying = program != nullptr;
    if (!program) return calc_parse(*this, cursor, goal, options, cache_);

    cursor.remove_prefix(static_cast<std::size_t>(program->end - program->start));
    if (program->shortcut) {
        if (program->shortcut->run(push(program->steps.front().position).value)) return true;
        pop();
    }
    return std::ranges::all_of(program->steps, [&](const Step& step) { return step.action(*this, step); });
}

bool Evaluation::fail(int message, const char* position) {
    if (!error_) error_ = {message, position};
    return false;
}

bool Evaluation::resolve(Operand& operand, reference_rec& target) {
    const std::optional<reference_rec> found = ref_from_parse(operand.record(), place.occurrence);
    if (!found) return fail(SM_FNUM, operand.position);
    target = *found;
    return true;
}

bool Evaluation::read_reference(Operand& operand) {
    calc_value_rec& value = operand.value;
    if (const kpl_var_rec* variable = operand.variable(); variable && variable->occurrences() == 1) {
        value.text = variable->text(1);
    } else if (!check_only) {
        reference_rec target;
        if (!resolve(operand, target)) return false;
        value.text = ref_get_text(target);
        const char* const format = target.substring_start == 0 ? fld_amount_format(target) : nullptr;
        if (format) value.amount_format = std::make_shared<const std::string>(format);
    }
    value.type = CalcType::field_text;
    value.digits_of_integer = false;
    value.reference.reset();
    return true;
}

bool Evaluation::convert_other(Operand& operand, CalcTypes wanted) {
    if (check_only && !operand.is_empty()) {
        operand.value = calc_value_rec::of_integer(1);
        return true;
    }
    if (!read_integer_variable(operand, wanted) && !read(operand)) return false;
    if (convert_number(operand.value, wanted)) return true;
    const int error = calc_convert(operand.value, wanted);
    return error == 0 || fail(error, operand.position);
}

bool Evaluation::read_integer_variable(Operand& operand, CalcTypes wanted) {
    if (!operand.is_reference() || wanted.has(CalcType::field_text) || wanted.has(CalcType::string)) return false;
    const kpl_var_rec* const variable = operand.variable();
    std::int32_t number = 0;
    if (!variable || variable->occurrences() != 1 || !variable->first_integer(number)) return false;
    // What reading the text and then taking it as a number would give.
    operand.value.type = CalcType::integer;
    operand.value.integer = number;
    operand.value.reference.reset();
    return true;
}

}  // namespace kov
