#include "kpl/run/prepared.h"

#include <memory>

#include "fields/numbers.h"
#include "kpl/calc/evaluation.h"
#include "kpl/calc/numerals.h"
#include "kpl/calc/operators.h"
#include "kpl/language/cursor.h"
#include "kpl/run/execution.h"
#include "objects/options.h"
#include "runtime/messages.h"

namespace kov {

namespace {

using Form = PreparedStatement::Form;
using Program = CalcCache::Program;

const Program* program_at(const Execution& run, std::string_view cursor) {
    return run.cache ? run.cache->find(cursor.data(), rt_decimal_char()) : nullptr;
}

void learn(const Execution& run, PreparedStatement prepared) {
    prepared.decimal_character = rt_decimal_char();
    run.statement().prepared = std::make_shared<PreparedStatement>(prepared);
}

}  // namespace

void prepare_test(const Execution& run, const char* start) {
    if (!run.cache || run.statement().prepared) return;
    const Program* const program = program_at(run, {start, 0});
    const bool numeric = program && program->shortcut;
    learn(run, {.form = numeric ? Form::test : Form::general, .value = numeric ? &*program->shortcut : nullptr});
}

void prepare_assignment(const Execution& run) {
    if (!run.cache || run.statement().prepared) return;
    PreparedStatement prepared;
    std::string_view cursor = run.text;
    skip_character(cursor, '\\');
    const Program* const target = cursor.starts_with('%') ? nullptr : program_at(run, cursor);
    if (target && target->steps.size() == 1 && target->steps.front().action == calc_step::push_name) {
        cursor.remove_prefix(static_cast<std::size_t>(target->end - cursor.data()));
        const Program* const value = skip_character(cursor, '=') ? program_at(run, cursor) : nullptr;
        if (value && value->shortcut && rt_skip_blanks({value->end, run.text.data() + run.text.size()}).empty()) {
            prepared = {.form = Form::assignment, .value = &*value->shortcut, .target = target->steps.front().name};
        }
    }
    learn(run, prepared);
}

void prepare_variable_value(const Execution& run, const char* start) {
    if (!run.cache || run.statement().prepared) return;
    const Program* const program = program_at(run, {start, 0});
    const bool whole = program && rt_skip_blanks({program->end, run.text.data() + run.text.size()}).empty();
    PreparedStatement prepared;
    if (whole && program->steps.size() == 1 && program->steps.front().action == calc_step::push_name) {
        prepared = {.form = Form::variable_value, .target = program->steps.front().name};
    } else if (std::shared_ptr<const CompiledExpression> compiled =
                   whole && calc_compiles_expressions ? CompiledExpression::of(program->steps) : nullptr) {
        prepared = {.form = Form::expression, .expression = std::move(compiled)};
    }
    learn(run, prepared);
}

bool run_prepared_variable_value(Execution& run, const PreparedStatement* prepared, calc_value_rec& value) {
    const bool numeric = value.type == CalcType::integer || value.type == CalcType::real;
    if (!numeric || !prepared || prepared->form != Form::variable_value) return false;
    const kpl_var_rec* const variable = prepared->target_lookup.find(run.frame, prepared->target);
    std::int32_t number = 0;
    if (!variable || variable->occurrences() != 1 || !variable->first_integer(number)) return false;
    // What reading the variable as a number and converting it to the type asked for gives: for a real, the integer
    // stays beside it.
    value.become_number(value.type, number, value.type == CalcType::real ? number : 0);
    run.quick = true;
    return true;
}

}  // namespace kov
