// The application's code that ONENTRY, ONEXIT and ONERROR attach to every statement.
#pragma once

#include <optional>
#include <string_view>

#include "runtime/non_copyable.h"

namespace kov {

// Its number is the handler's last argument.
enum class StatementHandler { entry = 0, exit = 1, error = 2 };

// ONENTRY, ONEXIT or ONERROR with what follows the keyword. 0 or DM_BAD_ARGS, which leaves the handler as it was.
int dm_handler_statement(StatementHandler kind, std::string_view text);

// Sets the error handler to CONTINUE or STOP.
void dm_continue_on_errors(bool on);
// Also false while the run-time asks its own questions (OwnQuestions).
bool dm_continues_on_errors();

// While one lives, the statements that run are the run-time's own questions of the database, not the application's:
// no handler runs for them, and one that fails fails as though none were set, CONTINUE or not, so that its result is
// its own; nor do the event function and the trace prompt, and the variables that the status statements bound keep
// what the application's last statement left. They nest.
class OwnQuestions : NonCopyable {
public:
    OwnQuestions();
    ~OwnQuestions();
};
bool dm_asking_own_questions();

// At a shut-down: every handler back to STOP, with no text or stored function.
void dm_handlers_reset();

// Runs the handler for the statement in progress. Nothing when there is none, or while OwnQuestions live; the
// statements that a handler runs do not call it again.
std::optional<int> dm_run_handler(StatementHandler kind);

struct HandlerCall {
    StatementHandler kind;
    int result;
};
// The last that ran since dm_handler_reset_last, which the end of each statement begins with.
std::optional<HandlerCall> dm_handler_last();
void dm_handler_reset_last();

}  // namespace kov
