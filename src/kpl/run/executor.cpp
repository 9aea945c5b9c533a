#include "kpl/run/executor.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <utility>

#include <kov/messages.h>

#include "fields/colon_expansion.h"
#include "kpl/calc/evaluation.h"
#include "kpl/run/compiled_procedure.h"
#include "kpl/run/error_report.h"
#include "kpl/run/handlers.h"
#include "kpl/run/nesting.h"
#include "kpl/run/prepared.h"
#include "kpl/trace/kpl_events.h"
#include "runtime/memory.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

using enum StatementKind;

CalcError do_nothing(Execution&) { return {}; }

constexpr auto handlers = [] {
    std::array<StatementHandler, static_cast<std::size_t>(default_case) + 1> table{};
    table.fill(statement::transaction_monitor);
    const auto handle = [&](std::initializer_list<StatementKind> kinds, StatementHandler handler) {
        for (const StatementKind kind : kinds) table[static_cast<std::size_t>(kind)] = handler;
    };
    handle({for_init}, statement::for_init);
    handle({for_step}, statement::for_step);
    handle({while_loop}, statement::while_loop);
    handle({break_loop}, statement::break_loop);
    handle({next}, statement::next);
    handle({if_branch}, statement::if_branch);
    handle({else_branch}, statement::else_branch);
    handle({else_if}, statement::else_if);
    handle({switch_value}, statement::switch_value);
    handle({case_values}, statement::case_values);
    handle({default_case}, statement::default_case);
    handle({open_brace}, statement::open_brace);
    handle({close_brace}, statement::close_brace);
    handle({return_value}, statement::return_value);
    handle({empty_block, include, nothing}, do_nothing);
    handle({vars}, statement::vars);
    handle({global}, statement::global);
    handle({parms}, statement::parms);
    handle({value_parameters}, statement::value_parameters);
    handle({call}, statement::call);
    handle({kpl}, statement::kpl);
    handle({atch}, statement::atch);
    handle({retvar}, statement::retvar);
    handle({load}, statement::load);
    handle({make_public}, statement::make_public);
    handle({unload}, statement::unload);
    handle({math, assignment}, statement::math);
    handle({cat}, statement::cat);
    handle({length}, statement::length);
    handle({send}, statement::send);
    handle({receive}, statement::receive);
    handle({msg, msg_line, msg_emsg, msg_err_reset, msg_qui, msg_quiet, msg_background}, statement::message);
    handle({msg_query}, statement::query);
    handle({flush}, statement::flush);
    handle({system, shell}, statement::shell);
    handle({sql, dbms}, statement::database);
    handle({rwrun, runreport}, statement::report);
    handle({receive_args, return_args}, statement::com_arguments);
    return table;
}();

bool is_expanded_first(const Execution& run, const kpl_statement_rec& statement) {
    if (!statement.has_colon) return false;
    if (statement.kind == sql || statement.kind == dbms) return false;  // The engine has a say in their expansion.
    const bool passed_over = !run.blocks.empty() && run.blocks.back().state == Block::State::branch_taken;
    return statement.kind != else_if || !passed_over;
}

// Sets the text that the handler is to see.
CalcError prepare_text(Execution& run, const kpl_statement_rec& statement) {
    if (!statement.expressions) statement.expressions = std::make_shared<CalcCache>();
    run.text = statement.text;
    run.cache = statement.expressions.get();
    if (!is_expanded_first(run, statement)) return {};

    std::optional<std::string> expanded;
    const char* error_at = nullptr;
    const int result = ref_colon_expand(expanded, statement.text, run.place().field, run.place().occurrence, &error_at);
    if (result == COLON_NOTHING_TO_EXPAND) return {};
    if (result == COLON_NO_MEMORY) return {SM_MALLOC};
    if (result != COLON_EXPANDED) return {result, error_at};
    run.expanded = std::move(*expanded);
    run.text = rt_skip_blanks(run.expanded);
    run.cache = nullptr;
    return {};
}

const kpl_statement_rec& visit(Execution& run, std::size_t index) {
    run.current = index;
    const kpl_statement_rec& statement = run.statements[index];
    run.frame.statement = &statement;
    trace(KplTrace::statement, &statement, statement.position.line);
    return statement;
}

void run_statement(Execution& run) {
    const kpl_statement_rec& statement = visit(run, run.next++);
    run.body_follows = false;

    run.quick = false;
    CalcError error = prepare_text(run, statement);
    const std::string_view whole_text = run.text;
    if (!error) error = handlers[static_cast<std::size_t>(statement.kind)](run);
    if (!error && !run.body_follows) error = statement::kpl_block_end(run);
    if (error) report_statement_error(run.frame, whole_text, error);
    if (!run.quick) run.decimal_character = 0;  // What ran may have read the messages again.
}

// The procedure's compiled steps. Each visit does what run_statement does for its statement, up to the end of a
// body; the steps have worked out what kpl_block_end would do then. Only the blocks of for loops and switches are
// kept, since the steps know where every if stands. What a recursion passes through is kept in one frame, as small as
// the one before: deep recursion runs into the nesting limit, not the stack's.
struct StepRun {
    using Code = CompiledStep::Code;
    using Form = PreparedStatement::Form;
    static constexpr std::uint32_t stopped = UINT32_MAX;

    // The statement that was visited last answers for what goes wrong, as its text was when it ran.
    [[gnu::noinline]] std::uint32_t fail(CalcError error) {
        const std::string_view text = text_expanded ? rt_skip_blanks(run.expanded) : run.frame.statement->text;
        report_statement_error(run.frame, text, error);
        return stopped;
    }

    // What prepare_text does, without a call for a statement that has no colon and has run before.
    CalcError take_text(const kpl_statement_rec& statement) {
        if (statement.has_colon || !statement.expressions) {
            const CalcError error = prepare_text(run, statement);
            text_expanded = !run.cache;
            return error;
        }
        run.text = statement.text;
        run.cache = statement.expressions.get();
        return {};
    }

    [[gnu::noinline]] std::uint32_t run_general(const kpl_statement_rec& statement, const CompiledStep& step) {
        run.next = run.current + 1;
        run.body_follows = false;
        run.quick = false;
        CalcError error = take_text(statement);
        if (!error) error = handlers[static_cast<std::size_t>(statement.kind)](run);
        notice_suspension();
        if (!run.quick) run.decimal_character = 0;
        if (error) return fail(error);
        if (step.code == Code::branch) return run.body_follows ? step.next : step.jump;
        return run.ended ? stopped : step.next;
    }

    [[gnu::noinline]] std::uint32_t run_general_test(const kpl_statement_rec& statement, const CompiledStep& step) {
        run.quick = false;
        CalcError error = take_text(statement);
        bool holds = false;
        if (!error) error = statement::kpl_eval_condition(run, holds);
        notice_suspension();
        if (!run.quick) run.decimal_character = 0;
        return error ? fail(error) : went(step, holds);
    }

    std::uint32_t went(const CompiledStep& step, bool holds) {
        if (holds) return step.next;
        if (step.closes_block) run.blocks.pop_back();
        return step.jump;
    }

    // Native code that the procedure called may have left its frame suspended, whose variables the general way then
    // does not find. Only native code changes that, so the flag is read again only after a step that may have run
    // some: a trace hook, or a statement or counter step run the general way. The quick ways call none.
    void notice_suspension() { quick_forms = prepared_forms && !run.frame.suspended; }

    bool takes_prepared_form(const kpl_statement_rec& statement) const { return quick_forms && !statement.has_colon; }

    // A test in its prepared form: 1 when it holds, 0 when it does not, -1 when it must run the general way.
    int quick_test(const kpl_statement_rec& statement) {
        bool holds = false;
        if (!takes_prepared_form(statement)) return -1;
        return run_test(run, prepared_form(run, statement, Form::test), holds) ? holds : -1;
    }

    bool quick_assignment(const kpl_statement_rec& statement) {
        return takes_prepared_form(statement) && run_assignment(run, prepared_form(run, statement, Form::assignment));
    }

    // What run_general does for a return that has run before, without what only matters to a procedure that goes on.
    std::uint32_t give_back(const kpl_statement_rec& statement, const CompiledStep& step) {
        if (!statement.expressions) return run_general(statement, step);
        run.text = statement.text;
        run.cache = statement.expressions.get();
        const CalcError error = statement::return_value(run);
        return error ? fail(error) : stopped;
    }

    std::uint32_t repeat(const CompiledStep& step) {
        if (run.blocks.back().step_whole_counter()) return step.next;
        const CalcError error = statement::step_counter(run, run.blocks.back());
        notice_suspension();
        return error ? fail(error) : step.next;
    }

    std::uint32_t leave_loop(const CompiledStep& step) {
        run.blocks.erase(run.blocks.begin() + step.kept_blocks, run.blocks.end());
        return step.jump;
    }

    [[gnu::always_inline]] std::uint32_t take(const CompiledStep& step) {
        if (step.code >= CompiledStep::first_unvisited) {
            if (step.code == Code::repeat_for) return repeat(step);
            if (step.code == Code::end) return stopped;
            run.blocks.pop_back();
            return step.next;
        }
        if (run.frame.failed) return stopped;
        const kpl_statement_rec& statement = visit(run, step.statement);
        if (trace_hook) notice_suspension();
        text_expanded = false;
        switch (step.code) {
            case Code::test:
                if (const int holds = quick_test(statement); holds >= 0) return went(step, holds != 0);
                return run_general_test(statement, step);
            case Code::assignment:
                if (quick_assignment(statement)) return step.next;
                return run_general(statement, step);
            case Code::give_back: return give_back(statement, step);
            case Code::leave_loop: return leave_loop(step);
            case Code::pass: return step.next;
            default: return run_general(statement, step);
        }
    }

    Execution& run;
    const bool prepared_forms = takes_prepared_forms(run);
    bool quick_forms = prepared_forms && !run.frame.suspended;  // what notice_suspension keeps
    bool text_expanded = false;                                 // by colon expansion, for the statement visited last
};

// Apart, like the steps' rarer paths, so that the frame that a recursion passes through stays small.
[[gnu::noinline]] void end_run(Execution& run) {
    run.frame.statement = nullptr;
    if (!run.blocks.empty() && !run.frame.failed) report_statement_error(run.frame, {}, {SM_EOT});
    if (run.frame.failed) run.result = calc_value_rec::of_integer(-1);
}

}  // namespace

std::vector<Block>& blocks_at_this_depth() {
    auto& pools = immortal<std::vector<std::unique_ptr<std::vector<Block>>>>();
    while (pools.size() <= Nesting::depth()) pools.push_back(std::make_unique<std::vector<Block>>());
    return *pools[Nesting::depth()];
}

void kpl_execute_statements(kpl_frame_rec& frame, calc_value_rec& result) {
    Execution run{frame, result, frame.procedure.statements};
    const ScopeExit cleared([&] { run.blocks.clear(); });
    const std::vector<CompiledStep>& steps = compiled_form(frame.procedure).steps;
    if (steps.empty() || !kpl_runs_compiled_steps) {
        while (run.next < run.statements.size() && !frame.failed) run_statement(run);
    } else {
        StepRun state{run};
        for (std::uint32_t at = 0; at != StepRun::stopped;) at = state.take(steps[at]);
    }
    end_run(run);
}

}  // namespace kov
