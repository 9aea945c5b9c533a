// The application's code that ONENTRY, ONEXIT and ONERROR attach to every statement.
#pragma once

#include <optional>
#include <string_view>

namespace kov {

// Its number is the handler's last argument.
enum class StatementHandler { entry = 0, exit = 1, error = 2 };

// ONENTRY, ONEXIT or ONERROR with what follows the keyword. 0 or DM_BAD_ARGS, which leaves the handler as it was.
int dm_handler_statement(StatementHandler kind, std::string_view text);

// Sets the error handler to CONTINUE or STOP.
void dm_continue_on_errors(bool on);
bool dm_continues_on_errors();

// At a shut-down: every handler back to STOP, with no text or stored function.
void dm_handlers_reset();

// Runs the handler for the statement in progress. Nothing when there is none; the statements that a handler runs do
// not call it again.
std::optional<int> dm_run_handler(StatementHandler kind);

struct HandlerCall {
    StatementHandler kind;
    int result;
};
// The last that ran since dm_handler_reset_last, which the end of each statement begins with.
std::optional<HandlerCall> dm_handler_last();
void dm_handler_reset_last();

}  // namespace kov
