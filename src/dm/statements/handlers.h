// The handlers of the DBMS statements that control connections, cursors and transactions. Each takes what follows its
// keywords (and, after DECLARE, the name), runs once the interpreter has made its checks, and answers 0 or a message
// number.
#pragma once

#include <string_view>

#include <kov/dm_operations.h>

namespace kov::dbms {

// cursor_statements.cpp
int declare_cursor(std::string_view text);
int close_cursor(std::string_view text);
int execute(std::string_view text);
int exec(std::string_view text);
int next(std::string_view text);
int cancel(std::string_view text);
int flush(std::string_view text);
int set_buffer(std::string_view text);
int blob_read(std::string_view text);
int blob_write(std::string_view text);
// Makes the cursor current that the prefix names, else the one that the text names, else the default cursor.
int select_cursor_argument(std::string_view text);

// description_statements.cpp
int set(std::string_view text);
int type(std::string_view text);
int describe(std::string_view text);

// scroll_statements.cpp
int continue_down(std::string_view text);
int continue_up(std::string_view text);
int continue_top(std::string_view text);
int continue_bottom(std::string_view text);
int store(std::string_view text);

// transaction_statements.cpp
int begin(std::string_view text);
int commit(std::string_view text);
int prepare_commit(std::string_view text);
int save(std::string_view text);
int rollback(std::string_view text);
int transaction(std::string_view text);
int autocommit(std::string_view text);

// engine_statements.cpp
int use(std::string_view text);
int buffer_default(std::string_view text);
int browse(std::string_view text);
int update(std::string_view text);
int print(std::string_view text);

// In compatibility mode, has the engine named like the current one with "dbi4" appended do the work, and runs the
// statement that it may answer with. DM_BAD_CMD outside that mode; -1 without such an engine.
int delegate(dm_operation_code operation, std::string_view text);
// Whether the statement in progress may be delegated.
bool can_delegate();

}  // namespace kov::dbms
