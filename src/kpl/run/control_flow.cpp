// A body is the one statement, or the braces, after a loop's condition, an if, an else or a case.
#include <algorithm>
#include <cstdint>
#include <optional>

#include <kov/messages.h>

#include "fields/numbers.h"
#include "fields/put.h"
#include "kpl/calc/numerals.h"
#include "kpl/language/cursor.h"
#include "kpl/run/handlers.h"
#include "kpl/run/prepared.h"
#include "runtime/text.h"

namespace kov {
namespace {

using Kind = StatementKind;
using State = Block::State;
using Statements = std::span<const kpl_statement_rec>;

bool is_kind(Statements statements, std::size_t index, Kind kind) {
    return index < statements.size() && statements[index].kind == kind;
}

std::size_t closing_brace(Statements statements, std::size_t index) {
    for (int depth = 0; index < statements.size(); ++index) {
        if (statements[index].kind == Kind::open_brace) ++depth;
        if (statements[index].kind == Kind::close_brace && --depth == 0) break;
    }
    return index;
}

// The last statement of the whole construct that begins at `index`; beyond the list when it is cut short.
std::size_t construct_end(Statements statements, std::size_t index) {
    std::size_t open_ifs = 0;  // each may yet go on with an else
    for (; index < statements.size(); ++index) {
        const Kind kind = statements[index].kind;
        if (kind == Kind::if_branch) ++open_ifs;
        if (kind == Kind::if_branch || kind == Kind::while_loop || kind == Kind::for_init || kind == Kind::for_step) {
            continue;
        }
        if (kind == Kind::open_brace) index = closing_brace(statements, index);

        const bool last_branch = is_kind(statements, index + 1, Kind::else_branch);
        if (open_ifs == 0 || !(last_branch || is_kind(statements, index + 1, Kind::else_if))) break;
        if (last_branch) --open_ifs;
        ++index;
    }
    return index;
}

// Goes on after the body of the statement at `owner`.
CalcError skip_body(Execution& run, std::size_t owner) {
    std::size_t& end = run.statements[owner].body_end;
    if (end == 0) end = construct_end(run.statements, owner + 1);
    run.next = end + 1;
    return {end < run.statements.size() ? 0 : SM_EOT};
}

CalcError enter_body_if(Execution& run, bool enter) {
    run.body_follows = enter;
    return enter ? CalcError() : skip_body(run, run.current);
}

[[gnu::noinline]] CalcError evaluate_condition(Execution& run, bool& holds) {
    const char* const start = run.text.data();
    calc_value_rec value;
    CalcError error = run.evaluate(value, CalcType::logical);
    holds = value.integer != 0;
    if (!error) error = run.expect_end();
    if (!error) prepare_test(run, start);
    return error;
}

// The innermost block, when it belongs to this level of braces.
Block* block_here(Execution& run) {
    return !run.blocks.empty() && run.blocks.back().level == run.level ? &run.blocks.back() : nullptr;
}

bool is_in_state(const Block* block, State one, State other) {
    return block && (block->state == one || block->state == other);
}

double counter_value(const reference_rec& counter) {
    std::int32_t number = 0;
    if (counter.kind == RefKind::variable && counter.occurrence == 1 && counter.variable->first_integer(number)) {
        return number;
    }
    return ref_to_double(counter);
}

CalcError set_counter(Execution& run, const Block& loop, double value) {
    const reference_rec* const counter = loop.counter->get();
    if (!counter) return {SM_FNUM};
    const std::optional<std::int32_t> whole = exact_integer(value);
    if (whole && counter->kind == RefKind::variable) {
        if (counter->occurrence == 1) {
            counter->variable->set_first_integer(*whole);
        } else {
            counter->variable->set_text(counter->occurrence, IntegerText(*whole));
        }
        return {};
    }
    run.decimal_character = 0;  // Storing into a field may run the application's code.
    return {fld_put_ref(*counter, val_double_to_text(value)) == 0 ? 0 : SM_DESTINATION};
}

CalcError repeat(Execution& run, const Block& loop) {
    run.go_to(loop.condition);
    return loop.state == State::for_loop ? statement::step_counter(run, loop) : CalcError();
}

// Closes the blocks inside the n-th enclosing loop and returns to its level. False when there is no such loop.
bool unwind_to_loop(Execution& run, int n) {
    while (!run.blocks.empty() && !(run.blocks.back().is_loop() && --n <= 0)) run.blocks.pop_back();
    if (!run.blocks.empty()) run.level = run.blocks.back().level;
    return !run.blocks.empty();
}

bool goes_on_with(const Block& block, Kind kind) {
    if (block.state == State::last_branch) return false;
    if (kind == Kind::else_branch || kind == Kind::else_if) return true;
    return (kind == Kind::case_values || kind == Kind::default_case) &&
           is_in_state(&block, State::no_case_yet, State::case_matched);
}

}  // namespace

namespace statement {

CalcError kpl_eval_condition(Execution& run, bool& holds) {
    return run_prepared_test(run, holds) ? CalcError() : evaluate_condition(run, holds);
}

CalcError step_counter(Execution& run, const Block& loop) {
    if (loop.step_whole_counter()) return {};
    const reference_rec* const counter = loop.counter->get();
    if (!counter) return {SM_FNUM};
    return set_counter(run, loop, counter_value(*counter) + loop.step);
}

CalcError kpl_block_end(Execution& run) {
    const Kind following = run.next < run.statements.size() ? run.statements[run.next].kind : Kind::nothing;
    while (const Block* block = block_here(run)) {
        if (block->is_loop()) return repeat(run, *block);
        if (goes_on_with(*block, following)) break;
        run.blocks.pop_back();
    }
    return {};
}

CalcError for_init(Execution& run) {
    Block loop(State::for_loop, run.level, run.next);
    if (const CalcError error = run.take_target(loop.counter.emplace())) return error;
    if (!skip_character(run.text, '=')) return run.error(SM_FOR);
    calc_value_rec start;
    if (const CalcError error = run.evaluate(start, CalcType::real)) return error;
    run.blocks.push_back(loop);
    run.body_follows = true;
    return set_counter(run, loop, start.real);
}

CalcError for_step(Execution& run) {
    Block* const loop = block_here(run);
    if (!loop || loop->state != State::for_loop) return run.error(SM_FOR);
    calc_value_rec step = calc_value_rec::of_real(1);
    if (const CalcError error = run.text.empty() ? CalcError() : run.evaluate(step, CalcType::real)) return error;
    loop->step = step.real;
    loop->whole_step = exact_integer(step.real);
    loop->condition = run.next;
    run.body_follows = true;
    return run.expect_end();
}

CalcError while_loop(Execution& run) {
    const bool repeating =
        !run.blocks.empty() && run.blocks.back().is_loop() && run.blocks.back().condition == run.current;
    if (!repeating) run.blocks.emplace_back(State::while_loop, run.level, run.current);
    bool holds = false;
    if (const CalcError error = kpl_eval_condition(run, holds)) return error;
    if (!holds) run.blocks.pop_back();
    return enter_body_if(run, holds);
}

CalcError break_loop(Execution& run) {
    if (!unwind_to_loop(run, leading_integer(run.text))) return {SM_BREAK};
    const std::size_t condition = run.blocks.back().condition;
    run.blocks.pop_back();
    return skip_body(run, condition);
}

CalcError next(Execution& run) { return unwind_to_loop(run, 1) ? repeat(run, run.blocks.back()) : CalcError{SM_NEXT}; }

CalcError if_branch(Execution& run) {
    bool holds = false;
    if (const CalcError error = kpl_eval_condition(run, holds)) return error;
    run.blocks.emplace_back(holds ? State::branch_taken : State::no_branch_yet, run.level);
    return enter_body_if(run, holds);
}

CalcError else_branch(Execution& run) {
    Block* const block = block_here(run);
    if (!is_in_state(block, State::branch_taken, State::no_branch_yet)) return {SM_ILLELSE};
    const bool enter = block->state == State::no_branch_yet;
    block->state = State::last_branch;
    return enter_body_if(run, enter);
}

CalcError else_if(Execution& run) {
    Block* const block = block_here(run);
    if (!is_in_state(block, State::branch_taken, State::no_branch_yet)) return {SM_ILLELSE};
    bool holds = false;
    if (block->state == State::no_branch_yet) {
        if (const CalcError error = kpl_eval_condition(run, holds)) return error;
    }
    if (holds) block->state = State::branch_taken;
    return enter_body_if(run, holds);
}

CalcError switch_value(Execution& run) {
    run.blocks.emplace_back(State::no_case_yet, run.level);
    return run.evaluate(run.blocks.back().switch_value.emplace(), CalcType::string);
}

CalcError case_values(Execution& run) {
    Block* const block = block_here(run);
    if (!is_in_state(block, State::no_case_yet, State::case_matched)) return {SM_ILLELSE};
    bool matches = false;
    while (block->state == State::no_case_yet && !run.text.empty()) {
        calc_value_rec value;
        if (const CalcError error = run.evaluate(value, CalcType::string)) return error;
        if (const CalcError error = calc_compare_values(*block->switch_value, value, matches)) return error;
        if (matches) block->state = State::case_matched;
        skip_character(run.text, ',');
    }
    return enter_body_if(run, matches);
}

CalcError default_case(Execution& run) {
    Block* const block = block_here(run);
    if (!is_in_state(block, State::no_case_yet, State::case_matched)) return {SM_ILLELSE};
    const bool enter = block->state == State::no_case_yet;
    if (enter) block->state = State::last_branch;
    return enter_body_if(run, enter);
}

CalcError open_brace(Execution& run) {
    ++run.level;
    return {};
}

CalcError close_brace(Execution& run) { return {--run.level < 0 ? SM_RCURLY : 0}; }

CalcError return_value(Execution& run) {
    run.end_procedure();
    if (run.text.empty()) return {};
    const PreparedStatement* const prepared = usable_prepared_form(run);
    if (run_prepared_variable_value(run, prepared, run.result)) return {};
    CalcError error;
    if (run_prepared_expression(run, prepared, run.result, run.result.type, error)) return error;
    const char* const start = run.text.data();
    error = run.evaluate(run.result, run.result.type);
    if (!error) error = run.expect_end();
    if (!error) prepare_variable_value(run, start);
    return error;
}

}  // namespace statement
}  // namespace kov
