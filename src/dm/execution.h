// Preparing and executing a cursor's statement. The cursor is the current one; results are 0 or a message number.
#pragma once

#include <string_view>

#include <kov/dm_driver.h>

namespace kov {

struct Cursor;

// Replaces the cursor's statement. An empty one leaves it without any.
int dm_prepare(Cursor& cursor, std::string_view statement);

// Executes with the values of a USING list, or goes on to the next result when one is pending, and delivers results
// for as long as the execute mode says. DM_NO_MORE_ROWS after a result's last row; DM_END_OF_PROC when the driver has
// said that no result is left.
int dm_execute(Cursor& cursor, std::string_view values = {});

// The result of an execution, for the statements to which running out of results is plain success.
int dm_unless_end_of_results(int result);

// Commits, when the database manager keeps autocommit on for the current engine.
int dm_autocommit();
// The statement just run on the connection changed the engine's row count of rows (none when that is not above 0):
// whoever keeps track of what a transaction wrote hears of it, before an autocommit commits them.
void dm_tell_rows_changed(const connection_rec* connection, std::string_view statement);
// The database was asked to run a statement on the connection, which may have written whatever it reports (a
// procedure, a SELECT that calls a function, a change of the tables themselves): whoever would take back what a
// transaction wrote hears of it.
void dm_tell_statement_run(const connection_rec* connection);

// Sets how many rows the driver keeps for the cursor.
int dm_set_buffer_rows(Cursor& cursor, int rows);

}  // namespace kov
