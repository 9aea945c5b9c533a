#include "dm/status/handlers.h"

#include <array>
#include <string>

#include <kov/kpl.h>

#include "dm/engine.h"
#include "dm/statement.h"
#include "dm/tokens.h"
#include "fields/colon_expansion.h"
#include "kpl/functions/dispatcher.h"
#include "kpl/run/call_text.h"
#include "kpl/run/procedure_call.h"
#include "runtime/format.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::size_t max_text_length = 255;

enum class Mode { stop, carry_on, call, kpl };

struct ModeWord {
    std::string_view name;
    Mode mode;
};
constexpr ModeWord mode_words[] = {
    {"CALL", Mode::call}, {"CONTINUE", Mode::carry_on}, {"KPL", Mode::kpl}, {"STOP", Mode::stop}};

struct Handler {
    Mode mode = Mode::stop;
    std::string text;
    // Stored by CALL and kept by the statements after it: CONTINUE on entry or exit calls it again.
    std::optional<HookFunction> function;
    bool running = false;
};

std::optional<HandlerCall> last_call;
int own_questions = 0;

Handler& handler_of(StatementHandler kind) {
    return immortal<std::array<Handler, 3>>()[static_cast<std::size_t>(kind)];
}

// The beginning of the statement, escaped to stand between backquotes. A colon counts as the two that would write it.
std::string statement_argument() {
    std::string argument;
    std::size_t length = 0;
    for (const char c : dm_shown_statement()) {
        const bool escaped = c == '`' || c == '\\';
        length += escaped || c == ':' ? 2 : 1;
        if (length > max_text_length) break;
        if (escaped) argument += '\\';
        argument += c;
    }
    return argument;
}

// Only the handler's own text is colon-expanded, so that nothing in the statement can be taken for a reference.
std::string call_text(const Handler& handler, StatementHandler kind) {
    std::optional<std::string> expanded;
    ref_colon_expand(expanded, handler.text);
    return format_text("%s `%s` \"%s\" %d", expanded.value_or(handler.text), statement_argument(),
                       dm_current_engine ? dm_current_engine->name : "UNDEFINED", kind);
}

// The arguments are words even for a procedure whose head lists its parameters.
int call_procedure(std::string_view text) {
    const std::string_view name = scan_procedure_name(text);
    return integer_result(kpl_call_procedure(name, kpl_parse_word_args(text).texts, {.wanted = CalcType::integer}));
}

int call(const Handler& handler, StatementHandler kind) {
    if (handler.mode == Mode::kpl) return call_procedure(call_text(handler, kind));
    // A CONTINUE with no function ever stored calls nothing.
    if (!handler.function) return 0;
    HookFunction function = *handler.function;
    function.text = call_text(handler, kind);
    function.flags.set(FunctionFlag::expanded);
    const int result = kpl_call_hook_function(function, HookCall::control());
    // The KPL code that runs the statement reports its own errors again, whatever the function has done to its frame.
    sm_set_inkpl(1);
    return result;
}

}  // namespace

int dm_handler_statement(StatementHandler kind, std::string_view text) {
    const ModeWord* const word = dm_token_row(text, mode_words);
    if (!word && !trim(text).empty()) return DM_BAD_ARGS;
    const Mode mode = word ? word->mode : Mode::stop;
    text = trim(text).substr(0, max_text_length);
    if (mode == Mode::kpl && text.empty()) return DM_BAD_ARGS;

    Handler& handler = handler_of(kind);
    if (mode == Mode::call) {
        const installed_function_rec* const row = find_installed_row(HookKind::control, text);
        if (!row) return DM_BAD_ARGS;
        handler.function.emplace(*row);
    }
    handler.mode = mode;
    handler.text = text;
    return 0;
}

void dm_continue_on_errors(bool on) { handler_of(StatementHandler::error).mode = on ? Mode::carry_on : Mode::stop; }

void dm_handlers_reset() {
    for (const StatementHandler kind : {StatementHandler::entry, StatementHandler::exit, StatementHandler::error})
        handler_of(kind) = {};
    last_call.reset();
}

bool dm_continues_on_errors() {
    return !dm_asking_own_questions() && handler_of(StatementHandler::error).mode == Mode::carry_on;
}

OwnQuestions::OwnQuestions() { ++own_questions; }
OwnQuestions::~OwnQuestions() { --own_questions; }
bool dm_asking_own_questions() { return own_questions > 0; }

std::optional<int> dm_run_handler(StatementHandler kind) {
    Handler& handler = handler_of(kind);
    if (handler.mode == Mode::stop || handler.running || dm_asking_own_questions()) return std::nullopt;
    if (kind == StatementHandler::error && handler.mode == Mode::carry_on) return std::nullopt;

    const ScopedValue running(handler.running, true);
    const int result = call(handler, kind);
    last_call = {kind, result};
    return result;
}

std::optional<HandlerCall> dm_handler_last() { return last_call; }

void dm_handler_reset_last() { last_call.reset(); }

}  // namespace kov
