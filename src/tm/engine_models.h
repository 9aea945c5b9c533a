// What the built-in engine models need from the commands around them.
#pragma once

namespace kov {

// Called where a save or a close that saved has ended. Under autocommit the ODBC model holds a save's rows in one
// transaction, which the save's own commit or rollback ends; where a hook took that end (or the request that leads to
// it), the transaction would stay open and hold every later statement. It is committed when the save succeeded and
// rolled back when it was refused, so that its changes, still pending, are not left half written. 0, or the failure of
// that commit or rollback, which is proposed as the status.
int end_transaction_of_save(bool succeeded);

// Whether what a statement writes on the current connection waits for a commit: not where each statement is
// committed as it runs, by the source's autocommit or by the database manager's.
bool writes_wait_for_commit();

// Sends the running save's own commit or rollback, which ends its transaction as the save means to.
int dbms_ending_save(const char* statement);

// Application code (a hook, or a function that the save runs) that rolls back the transaction in the middle of a
// save undoes the rows that the save wrote so far. The save then stops and is refused, with its before images as
// they were, so that the next save writes every row again. A commit there keeps what the application asked for.
void refuse_save_rolled_back_by_application();

}  // namespace kov
