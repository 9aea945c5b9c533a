// The interpreter of the statement in progress. Results are 0 or a message number.
#pragma once

#include <string_view>

namespace kov {

// Reads the statement's WITH prefix, or the lack of one, and makes current the engine, connection and cursor that it
// stands for. A failure changes nothing.
int dm_with_prefix();

// Both take the text after the prefix.
int dm_dbms_interpret(std::string_view text);
int dm_sql_statement(std::string_view text);

}  // namespace kov
