#include "kpl/run/executor.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <utility>

#include <kov/messages.h>

#include "fields/colon_expansion.h"
#include "kpl/calc/evaluation.h"
#include "kpl/run/error_report.h"
#include "kpl/run/handlers.h"
#include "kpl/run/nesting.h"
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

void run_statement(Execution& run) {
    run.current = run.next++;
    run.body_follows = false;
    const kpl_statement_rec& statement = run.statements[run.current];
    run.frame.statement = &statement;
    trace(KplTrace::statement, &statement, statement.position.line);

    run.quick = false;
    CalcError error = prepare_text(run, statement);
    const std::string_view whole_text = run.text;
    if (!error) error = handlers[static_cast<std::size_t>(statement.kind)](run);
    if (!error && !run.body_follows) error = statement::kpl_block_end(run);
    if (error) report_statement_error(run.frame, whole_text, error);
    if (!run.quick) run.decimal_character = 0;  // What ran may have read the messages again.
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
    while (run.next < run.statements.size() && !frame.failed) run_statement(run);

    frame.statement = nullptr;
    if (!run.blocks.empty() && !frame.failed) report_statement_error(frame, {}, {SM_EOT});
    if (frame.failed) result = calc_value_rec::of_integer(-1);
}

}  // namespace kov
