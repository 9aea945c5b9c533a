// The statements that reach the user, the operating system and the components above KPL.
#include <optional>
#include <string>
#include <utility>

#include <kov/dialogs.h>
#include <kov/display_attributes.h>
#include <kov/kpl.h>

#include "fields/colon_expansion.h"
#include "fields/globals.h"
#include "fields/scanning.h"
#include "kpl/language/cursor.h"
#include "kpl/language/quotes.h"
#include "kpl/run/handlers.h"
#include "kpl/statement_hooks.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "screen/messages/status_line.h"
#include "screen/windows/extension_hooks.h"

namespace kov {
namespace {

using Kind = StatementKind;

constexpr std::size_t max_question_length = 2047;

Kind kind_of(const Execution& run) { return run.statements[run.current].kind; }

void show_message(Kind kind, const char* text) {
    const FrameSuspension suspension;
    switch (kind) {
        case Kind::msg_emsg: sm_emsg(text); break;
        case Kind::msg_err_reset: sm_err_reset(text); break;
        case Kind::msg_qui: sm_qui_msg(text); break;
        case Kind::msg_quiet: sm_quiet_err(text); break;
        case Kind::msg_background: sm_setbkstat(text, static_cast<int>(scr_status_attribute())); break;
        default: sm_d_msg_line(text, WHITE); sm_m_flush();
    }
}

bool user_agrees(const std::string& question) {
    const FrameSuspension suspension;
    return msg_cached_letters().is_yes(static_cast<char>(sm_query_msg(question.c_str())));
}

// A comment that is meant for the database is written "\/*", so that the compiler leaves it alone.
std::string with_sql_comments(std::string_view text) {
    std::string sql;
    QuoteTracker quotes;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (!quotes.is_bare(text[i]) || !text.substr(i).starts_with("\\/*")) sql += text[i];
    }
    return sql;
}

CalcError expand_sql(const Execution& run, std::string_view written, std::string& sql) {
    if (!run.statements[run.current].has_colon) {
        sql = written;
        return {};
    }
    std::optional<std::string> expanded;
    const char* error_at = nullptr;
    const int result = ref_colon_expand(expanded, written, run.place().field, run.place().occurrence, &error_at);
    sql = expanded.value_or(std::string(written));
    if (result == COLON_NO_MEMORY) return {SM_MALLOC};
    return result == COLON_NOTHING_TO_EXPAND ? CalcError{} : CalcError{result, error_at};
}

}  // namespace

namespace statement {

CalcError message(Execution& run) {
    calc_value_rec text;
    const CalcError error = run.evaluate(text, CalcType::string, CalcOption::concatenate);
    if (!error) show_message(kind_of(run), text.text.c_str());
    return error;
}

CalcError query(Execution& run) {
    const CalcError bad_question = run.error(SM_FNUM);
    // In `question !answer` the reference must not take the "!" for its own.
    const bool quoted = !run.text.empty() && is_kpl_quote(run.text.front());
    std::string_view item = run.text.substr(0, quoted ? run.text.size() : run.text.find(" !"));
    const std::optional<std::string> question = ref_scan_argument(item, run.place().field, run.place().occurrence);
    if (!question) return bad_question;
    run.text.remove_prefix(static_cast<std::size_t>(item.data() - run.text.data()));

    const bool inverted = skip_character(run.text, '!');
    const bool has_target = !run.text.empty();
    HeldTarget target;
    if (const CalcError error = has_target ? run.take_target(target) : CalcError()) return error;

    const bool yes = user_agrees(question->substr(0, max_question_length)) != inverted;
    target.store(calc_value_rec::of_string({yes ? msg_cached_letters().yes : msg_cached_letters().no}));
    if (!has_target && !yes) run.end_procedure();
    return {};
}

CalcError flush(Execution&) {
    sm_flush();
    return {};
}

CalcError shell(Execution& run) {
    const int status = sm_shell(std::string(run.text).c_str(), kind_of(run) == Kind::shell);
    run.retvar.store(calc_value_rec::of_integer(status));
    return {};
}

// The text is expanded once for the database manager to read its WITH prefix, and again if that changes the engine.
CalcError database(Execution& run) {
    if (!dbi_hook) return {SM_DBI_NOT_INST};
    const std::string unescaped = with_sql_comments(run.text);
    const std::string_view written = unescaped == run.text ? run.text : unescaped;
    std::string sql;
    if (const CalcError error = expand_sql(run, written, sql)) return error;

    const int answer = dbi_hook(DbiRequest::parse_prefix, 0, sql.data());
    if (answer == dbi_engine_changed || answer == dbi_prefix_error_ignored) {
        if (const CalcError error = expand_sql(run, written, sql)) return error;
    } else if (answer != dbi_engine_unchanged) {
        sql = written;
    }
    const DbiRequest request = kind_of(run) == Kind::sql ? DbiRequest::run_sql : DbiRequest::run_dbms;
    const calc_value_rec status =
        calc_value_rec::of_integer(answer == dbi_prefix_failed ? -1 : dbi_hook(request, 0, sql.data()));
    run.retvar.store(status);
    if (status.integer != 0) {
        run.result = status;
        run.end_procedure();
    }
    return {};
}

CalcError report(Execution& run) {
    if (editor_test_mode) return {};
    if (!rw_event_hook) return {SM_RW_NOT_INST};
    std::string text(run.text);
    const int status = call_report_hook(ReportEvent::run_report, kind_of(run) == Kind::runreport, text.data());
    run.retvar.store(calc_value_rec::of_integer(status));
    return {};
}

CalcError com_arguments(Execution& run) {
    std::string_view rest = run.text;
    const std::string_view word = ref_scan_word(rest);
    const std::string list(equals_caseless(word, "ARGUMENTS") || equals_caseless(word, "ARGS") ? rest : run.text);
    const auto hook = kind_of(run) == Kind::receive_args ? com_receive_args_hook : com_return_args_hook;
    return {hook && hook(list.c_str()) == 1 ? 0 : SM_TPI_NOT_INST};
}

// This run-time has no transaction monitor.
CalcError transaction_monitor(Execution& run) {
    return {editor_test_mode && kind_of(run) != Kind::raise_exception ? 0 : SM_TPI_NOT_INST};
}

}  // namespace statement
}  // namespace kov
