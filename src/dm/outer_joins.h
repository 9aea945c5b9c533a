// Outer joins written as the portable escape
//     :{outerjoin left-table [alias] left|right|full outer join right-table [alias] on a.x = b.y [and ...]}
// become what the current engine and data source understand: the data source's own escape, or JOIN clauses when the
// application setting tm_ansi_outer_joins is on. Escapes of other kinds stay as they are.
#pragma once

#include <string>

namespace kov {

// Rewrites the statement for the current engine and connection. 0, DM_OUTER_JOIN_SYNTAX for an escape that does not
// follow the form or is not closed, DM_TM_OJ_UNSUPPORTED for a join that the data source cannot do either way round,
// SM_MALLOC, or the failure of a driver's join operation; after a failure the statement is as it was. A statement
// without ":{" is left alone and no setting is read.
int dm_outer_join_rewrite(std::string& statement);

// The same in the style given rather than the application's.
enum class OuterJoinStyle { escapes, ansi_joins };
int dm_outer_join_rewrite(std::string& statement, OuterJoinStyle style);

}  // namespace kov
