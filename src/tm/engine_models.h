// What the built-in engine models need from the commands around them.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kov/dm_driver.h>

#include "screen/windows/extension_hooks.h"

namespace kov {

struct tm_context_rec;
struct tm_table_view_rec;

// Called where a save or a close that saved has ended. Under autocommit the ODBC model holds a save's rows in one
// transaction, which the save's own commit or rollback ends; where a hook took that end (or the request that leads to
// it), the transaction would stay open and hold every later statement. It is committed when the save succeeded and
// rolled back when it was refused, so that its changes, still pending, are not left half written. 0, or the failure of
// that commit or rollback, which is proposed as the status.
int end_transaction_of_save(bool succeeded);

// Whether what a statement writes on the current connection waits for a commit: not where each statement is
// committed as it runs, by the source's autocommit or by the database manager's.
bool writes_wait_for_commit();

// For the running save's own statements: while it lasts, the save's connection is current and its engine's default,
// as when the save began, whichever a hook made current meanwhile. Afterwards the engine and the default connection
// that were chosen meanwhile are current again, unless the statements closed them. Outside a save, or once its
// connection has closed, it does nothing.
class OnSaveConnection {
public:
    OnSaveConnection();
    OnSaveConnection(const OnSaveConnection&) = delete;
    OnSaveConnection& operator=(const OnSaveConnection&) = delete;
    ~OnSaveConnection();

private:
    engine_rec* engine_ = nullptr;
    engine_rec* owner_ = nullptr;
    connection_rec* default_ = nullptr;
};

// A column of a lookup and the field reference whose value it is compared with ("cust_id[2]", "@bi(cust_id)[2]"). An
// empty value is looked for as NULL, or, where it is an empty text, as that text or NULL.
struct BoundColumn {
    enum class Empty : std::uint8_t { no, null, text_or_null };
    std::string column;
    std::string value;
    Empty empty = Empty::no;
};
// A text as a BoundColumn's value that the question reads back as it stands, for a value that no field holds.
std::string bound_literal(std::string_view text);

// A key's text as the save's questions about held rows take it, where a column may compare without case and accents:
// its letters in lower case without their accents, a ligature written out, without the blanks that pad it; its bytes
// read in the code page of that number (0: the ANSI code page, as os::code_page_characters). Two texts that such a
// column holds as one give the same. Nothing for a code page that the system does not know.
std::optional<std::string> held_key_plain_text(std::string_view text, unsigned code_page = 0);

// Whether the table, as the running save's connection sees it, holds a row in which every column equals its bound
// value. The manager's own statements: what the application's last statement reported is left as it was. Nothing
// where the question cannot be asked or answered.
// Where each cursor of that connection has a connection of its own, what a statement changed is seen, until the
// commit, only through the cursor that ran it: `seeing` names that cursor, once it is done with the statement, and
// the question is then declared on it in place of what it held (it must be declared again before it runs that).
// Elsewhere, or where `seeing` names no cursor of the save's connection, a cursor of the question's own asks it.
std::optional<bool> save_connection_holds_row(std::string_view table, std::span<const BoundColumn> where,
                                              std::string_view seeing = {});
// The same for each of several rows, asked a few rows at a time, each row alone only where a question of several does
// not prove that the table holds each (it counts another number of rows, or holds two of one row's values): false
// where the table lacks one of them.
std::optional<bool> save_connection_holds_rows(std::string_view table, std::span<const std::vector<BoundColumn>> rows);

// A table joined to the one before it in a question through several tables: pairs of its column and the column of the
// table before it that it equals. Rows of it whose columns equal the values of one of `unless` are left out.
struct JoinedTable {
    std::string table;
    std::vector<std::pair<std::string, std::string>> columns;
    std::vector<std::vector<BoundColumn>> unless;
};

// As save_connection_holds_row, through several tables: whether the last holds a row joined, table by table, to a row
// of the first in which every column of `where` equals its bound value.
std::optional<bool> save_connection_holds_row_through(std::span<const JoinedTable> tables,
                                                      std::span<const BoundColumn> where, std::string_view seeing = {});

// The key of the record's row at the occurrence as the form shows it, bound to its members, without the columns that
// it takes from the row above; nothing for a key that is an expression, or where a value is empty.
std::optional<std::vector<BoundColumn>> row_key_on_form(const tm_table_view_rec& record, int occurrence);

// The key of the record's row at the occurrence (a deleted one by its negative number) as the database holds it, bound
// to its before images as its DELETE binds them; nothing for a key that is an expression, or where a value is empty.
std::optional<std::vector<BoundColumn>> row_old_key(const tm_table_view_rec& record, int occurrence);
// The same, where an empty value stands as the row's DELETE looks for it: a row that another program stored with an
// empty key column is found so. Nothing for a key that is an expression.
std::optional<std::vector<BoundColumn>> row_old_key_as_found(const tm_table_view_rec& record, int occurrence);

// Whether the table of the record, as save_connection_holds_row sees it, still holds the record's row at the occurrence
// (a deleted one by its negative number) by the old key of its image, as its DELETE names it. Nothing where the
// question cannot be asked: the key is an expression, or empty.
std::optional<bool> save_connection_holds_old_row(const tm_table_view_rec& record, int occurrence,
                                                  std::string_view seeing = {});

// The connection that the running save writes on, while it is open; else the current one.
const void* save_connection();
// That connection's serial, which no later connection reuses as it may reuse its address; 0 where there is none.
std::uint64_t save_connection_serial();
// As writes_wait_for_commit, on the running save's connection.
bool save_writes_wait_for_commit();
// Whether the table holds a row of the key that the record's row at the occurrence is given by its statement (`kind`:
// its INSERT, or its UPDATE of a changed key, which keeps the columns joined from the row above as they were), as the
// save's connection sees it. Nothing where the question cannot be asked: a key that is an expression, or empty.
std::optional<bool> table_holds_new_key(tm_table_view_rec& record, int occurrence, int kind);
// A key's columns, in lower case, each with its text as the column compares it (a number by its value, a date by its
// day and time, a text without the blanks that pad it), in the columns' order: two keys that the table holds as one
// are equal so.
using KeyTexts = std::vector<std::pair<std::string, std::string>>;
// The key that the INSERT of the record's row at the occurrence writes; nothing where it cannot be told (a key that is
// an expression, or empty).
std::optional<KeyTexts> new_key_texts(tm_table_view_rec& record, int occurrence);
// The key by which the DELETE of the record's row at the occurrence (a deleted one by its negative number) finds it;
// nothing where it cannot be told.
std::optional<KeyTexts> old_key_texts(tm_table_view_rec& record, int occurrence);
// A date and time as the database stores one that a member gives in `format`: absent parts as the day number takes
// them, an absent time as midnight, as the day number and the hour, minute and second. Nothing where the text holds
// none.
std::optional<std::array<int, 4>> tm_moment_of(std::string_view format, std::string_view text);
// Whether the save's next statement, whoever runs it, will wait for a commit. Where this model would begin the save's
// transaction at that statement, it begins it now: a hook that runs the statement in the model's place writes inside
// it. Nothing where that start failed: the failure is proposed as the save's status, as at the model's own start.
std::optional<bool> save_statement_waits_for_commit();
// Whether each statement of the running save commits as it runs: its writes wait for no commit, and this model would
// begin no transaction for them. What a refusal comes after then stays written.
bool save_commits_as_it_runs();
// Where what the running save writes commits as it runs: whether the current row's UPDATE or DELETE (`kind`; false
// for any other) would find more than one row, asked by the statement's own WHERE. Its check refuses such a
// statement only once it has run, and every one of those rows would stay written. False where the question cannot
// be asked.
bool finds_rows_beside_the_row(int kind);

// A refusal's message in the running save. Where rows that the save wrote were committed before the refusal, each
// statement as it ran or by a commit that application code sent, they stay saved; so may rows in doubt, which a handler
// wrote both before its commit and after it. A message that says nothing was saved is then given in the form that says
// that what was saved stays saved. Any other message is given as it is.
int save_refusal_message(int message);

// Sends the running save's own commit or rollback, which ends its transaction as the save means to, on the save's
// own connection whichever a hook made current meanwhile.
int dbms_ending_save(const char* statement);

// A save (or a close that saves) begins on the current engine's default connection, and ends: a refused save whose
// rows were partly committed in the middle of it counts those as saved.
void start_save();
void end_save();
// The statement (an EXEC_ kind) that a row request of a save (TM_DELETE, TM_UPDATE, TM_INSERT) asks of the current row
// by its comparison, or 0 when the request leaves the row alone.
int save_statement_of(int request);
// Whether the current table view's UPDATE would write no column: none of its members is written on update. Such an
// UPDATE is neither declared nor executed; a hook that hears of it may write the row itself.
bool update_writes_no_column();
// The common model's statement of the current row succeeded.
void note_row_written(int kind);
// A hook or a model took a row request or a row statement event of a save, in the common model's place, or a function
// that the table view's handling names did the row's request; `answer` is what it gave (nothing: it failed), and
// `since` what dm_statements_begun counted before it was called. The row counts as written where the handler says it
// is done, and where it asks for a check of the outcome that its last statement passes. Where the handler failed, or
// its check will, a row to insert or delete counts as written if the handler's own statement for it (the last that
// changed rows of the row's table, an INSERT or a DELETE as the row asks, as many rows as its check asks for) wrote it
// and the database has committed that.
void note_row_taken(int event, std::optional<int> answer, std::uint64_t since);
// A statement changed rows while a save may be running: one on the save's connection that writes the current row's
// table may be a handler's own statement for the row.
void hear_rows_changed_during_save(int rows, const ChangedRows& changed);
// Whether application code (a hook, or a function that the command runs) deleted or updated rows of the table while
// the running command ran; statements that the manager generated do not count.
bool application_changed_rows_of(std::string_view table);
// The cursor of the last of those statements that changed rows of the table (its name, "default_cursor" for the
// connection's default one); nothing where none did.
std::optional<std::string> cursor_changing_rows_of(std::string_view table);
// The database was asked to run a statement on the connection while a command may be running.
void hear_statement_run(const void* connection);
// Whether application code ran a statement on the running save's connection while the command ran, before the save
// began (as its start was heard) or during it: whatever it reported, it may have written. False outside a save.
bool application_wrote_on_save_connection();
// How the images kept for a save's rollback name the cursor that wrote them: by its name where each cursor has a
// connection of its own, whose commit may go otherwise than the others'; elsewhere the connection's transaction is one
// for all its cursors, and they are named alike.
std::string_view save_cursor_key(std::string_view cursor);

// The transaction of a connection ended while a save may be running. Application code (a hook, or a function that
// the save runs) that ends the save's own transaction in the middle of it:
// - with a rollback, undoes the rows that the save wrote so far. The save then stops and is refused, with its before
//   images as they were, so that the next save writes every row again;
// - with a commit that the database refuses, the same, and the user is told so;
// - with a commit, keeps what the application asked for: the rows written so far count as saved, even if the save
//   is refused later.
// The save's own commit or rollback counts its rows in the same way, and refuses nothing. The ends of other
// connections' transactions leave the save alone.
void hear_transaction_end_during_save(TransactionEnd how, const void* connection);
// Whether an end of the transaction of `connection` that is `how` committed what saves wrote through the save cursor
// `cursor`. A commit that failed may have: where each cursor has a connection of its own (an ODBC source that allows
// one active statement), those of the cursors before the refusal committed, among them, maybe, that one.
bool commits_saves_of(std::string_view cursor, TransactionEnd how, const void* connection);
// A rollback on another connection gave back images that a save of one table view kept for it, in the running save's
// transaction (the form's connection changed between the saves). The save counted on those images: while its walks
// run it is refused, since they would go on over images given back under them. Once every row is walked, the save's
// commit refuses it (`refuse_save_given_back`); a hook that takes the save's end leaves it standing.
void hear_images_given_back_during_save(const void* connection);
// At the save's commit: refuses the save, as above, when images of its transaction were given back before that point.
// True when it did.
bool refuse_save_given_back();
// Whether a rollback gave back the record's kept images so while the save ran.
bool images_given_back_during_save(const tm_table_view_rec* record);
// Where rows of the record that the save wrote wait for a commit of its connection, their images are kept for its
// rollback before the record's images go or are made again.
void keep_images_of_waiting_rows(tm_table_view_rec& record);
// After the save's commit, or its end taken by a hook, for a record whose images were given back so: they stand, with
// the rows that the save wrote counted as saved on them, in place of images made again from the form. Where those rows
// wait for a commit of the save's connection, the images are first kept for its rollback. The rows are counted once.
void count_on_images_given_back(tm_table_view_rec& record);

}  // namespace kov
