// How every statement begins and ends, as the application sees it.
#pragma once

namespace kov {

// Starts the statement's timer, shows the trace prompt and runs the entry handler. Answers the handler's result, or 1
// when there is none.
int dm_statement_entry();

// Records the outcome (0 or a message number), runs the handlers and reports an error that nothing else takes. Answers
// what the statement's caller is to see.
int dm_error_note(int code);

// While it is on, each statement is shown before it runs.
void dm_set_transaction_trace(bool on);

// At a shut-down: no event function, no trace, no handler, and no variable that ERROR, WARN, RETVAR, RETURN, COUNT
// or SERIAL named, since they belong to the application that stops.
void dm_outcome_reset();

// Set while a driver's own connection dialog is tried: DM_NATIVE_NO_SUPPORT and DM_NATIVE_CANCEL are not reported.
inline bool dm_native_dialog_open = false;

}  // namespace kov
