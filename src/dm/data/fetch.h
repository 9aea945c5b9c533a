// Fetching rows into their targets. The cursor is the current one. Results are 0 or a message number.
#pragma once

#include "dm/data/column.h"

namespace kov {

struct Cursor;

// Describes the columns (unless they are known and `renew` is off), finds their targets and binds them.
int dm_fetch_start(Cursor& cursor, bool renew);
// Looks the select columns' targets up again, after the application has run.
void dm_find_targets(Cursor& cursor);
// Delivers the next set of rows, and finishes. DM_NO_MORE_ROWS when the result ends before the targets are full.
int dm_fetch_rows(Cursor& cursor);
// One call of the driver, for at most `rows`. Nothing is stored.
int dm_fetch_driver(Cursor& cursor, int rows);
// Wipes the buffers of secret targets. Harmless when repeated.
void dm_fetch_finish(Cursor& cursor);

// Stores the values that a procedure returned: finds the columns' targets as for a fetch and puts `rows[i]` rows of
// column i there, from occurrence 1. In direct-names mode each target is cleared first.
int dm_store_returned(Cursor& cursor, Columns& columns, const std::vector<int>& rows);

}  // namespace kov
