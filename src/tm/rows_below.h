// Rows below a row that a save deletes or gives another key: a sequential child's rows on the form that would go on
// naming a row no longer there.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tm/before_images.h"
#include "tm/engine_models.h"

namespace kov {

struct tm_table_view_rec;

// How a row that a save writes leaves the rows below it on the form: deleted (or emptied), kept with a changed key,
// or updated in another value that its UPDATE writes.
enum class RowChange : std::uint8_t { deleted, renamed, updated };

// Rows of a table below a row that the database is said to see to when the row's own statement runs (its foreign key
// deletes them with the row, or gives them its new key): once the statement ran, the table must hold none that name
// the row by its old values.
struct RowsLeftToDatabase {
    // A row on the form below: where it stood when it was found, and its before image (0: none), which follows it as
    // rows before it come and go until the save ends.
    struct Row {
        int occurrence = 0;
        BeforeImages::Serial image = 0;
    };
    // A value that the row's statement gives the child's column: the member of the row that holds it, and its old and
    // new texts (empty where the database makes the rows name none), the new one as `value_widget` shows it.
    struct NewName {
        std::string child_column;
        std::string parent_widget;
        std::string old_text;
        std::string text;
        std::string value_widget;
    };
    std::string child;  // the table view below
    std::string table;
    std::vector<BoundColumn> naming;            // the child's columns, bound to the row's old values
    const tm_table_view_rec* record = nullptr;  // of the table view below; compared, and found again before use
    std::vector<Row> rows;                      // its rows on the form that name the row
    std::vector<NewName> new_names;             // where the statement renames the row
    // Where it does, the rows further below these to which the database's keys give the new values in turn, level by
    // level. Their tables are asked about them too, by the values that they name the row above them by (`naming`,
    // bound to that row's before images: `above`, `above_row`).
    std::vector<RowsLeftToDatabase> further;
    // Where the statement renames the row and the key's rule gives them their columns' defaults: they name another row,
    // and leave the form with the save, as rows below a deleted row do. Until then they show the defaults, where the
    // database describes them (`new_names`), so that their own statements in the save write what it holds.
    bool leave_form = false;
    // Where the statement deletes the row and the key's rule makes them name none or their defaults: the database
    // updates them, and keeps them, as they leave the form.
    bool kept_by_database = false;
    // Once the row's statement ran: the cursor that ran it, and whether the database kept the statement as it ran, so
    // that these rows follow the row however the save ends.
    std::string ran;
    bool kept_as_it_ran = false;
    // Where the statement renames the row: the values that the rows below name it by, old and new, which the rows
    // that stay below it take from it through the link (a row added there is inserted under it), whatever the key's
    // rule gives the rows of the table.
    std::vector<NewName> followed;
    // For rows further below: the table view of the row above them, compared and found again before use, and that
    // row, which it follows as rows before it come and go.
    const tm_table_view_rec* above = nullptr;
    Row above_row;
    // Rows of the table that the form holds (of `record`), whose own statements come later in the save, are left out
    // of the question by these keys, bound to their before images.
    std::vector<std::vector<BoundColumn>> unless;
};

// Rows below a row that keep its save from going through: their table view, and whether they are rows that the save
// changed, to which the database's key gives their columns' defaults when the row is renamed, which their own
// statements in the save would not follow (else they would name a row no longer there), or rows that the save's
// UPDATE gives another row above while the database's key deletes them with the deleted row, before that UPDATE;
// or (`unsaved`) the table view of changed rows that the save does not write and that would leave the form with the
// rows that the database sees to, their changes lost.
struct RowsBelowRefusal {
    std::string child;
    bool changed_under_defaults = false;
    bool moved_away = false;
    bool unsaved = false;
};

// The first table view below the record through a sequential link whose rows on the form belong to the record's
// occurrence (a deleted one by its negative number), hold data that a save keeps, and name the row by values that the
// save takes away from them: all of them when the row is deleted; where its key changed, or where it is updated, those
// that changed with it, and that its UPDATE writes for an updated row (a link that names the row by others is left
// alone). Nothing when there is none.
// - A row below that the same save deletes, or any one of whose own columns for the link it gives another value than
//   the row's old one, names the row no more.
// - Where application code deleted or updated rows of the child's table while the command ran, the database is asked,
//   on the save's connection (through the default cursor where that code's last such statement ran there, which alone
//   may see it: save_connection_holds_row), whether its table still holds rows that name the row by those values;
//   none: the application has seen to them.
// - Where `left_to_database` is given, a table below whose foreign key to the row's table the database describes as
//   seeing to its rows in the change (deleting them, giving them the row's new key, making them name none or giving
//   them their columns' defaults) is not answered but added to it, to be looked for once the row's statement ran;
//   unless the save would write rows of it, given defaults, with values that the database no longer holds, or, for
//   a deleted row, would give rows of it another row above by their UPDATE, which runs after the row's DELETE; nor
//   where rows that the save does not write, and that hold changes, would leave the form with the rows that the
//   database sees to: rows beside them in their server view or in one ring with their arrays, rows below those, or
//   the rows themselves where the database keeps them under other values. A whole save writes them before.
std::optional<RowsBelowRefusal> tv_child_left_below(tm_table_view_rec& record, int occurrence, RowChange change,
                                                    std::vector<RowsLeftToDatabase>* left_to_database = nullptr);

// The first table view below the record's row at the occurrence, a row that the database does not hold yet, whose rows
// on the form the database holds under other values than those that the row's INSERT writes for the link (a save of
// the table view alone wrote them under the values that the row had then), and that the save leaves so: rows that it
// neither deletes nor writes again with the row's values. Each is asked of the database, by its key as found; nothing
// where there is none, or where the question cannot be asked.
std::optional<std::string> tv_held_rows_below_naming_another(tm_table_view_rec& record, int occurrence);

// Whether the running save's connection is known to enforce the foreign keys that its data source describes: the
// database itself then sees to the rows below a changed row as the keys' rules say, in the row's own statement.
bool tv_save_connection_enforces_keys();

// Whether the save deletes the row above the record's current rows: one deleted from the form, or one that a clear
// emptied, which stays on it; or one that the database is said to delete with its own row above, which the save
// deletes so in turn (a foreign key whose rule deletes the rows with it, at each level up to a row that the form
// deletes).
bool tv_row_above_goes(tm_table_view_rec& record);
// Whether the record's row at the occurrence (a deleted one by its negative number), below a row that the save deletes
// (tv_row_above_goes), went with that row: the database describes a foreign key of the record's table on the link's
// columns that deletes the rows naming a deleted row with it, and, asked on the save's connection by the row's old key
// (`seeing`, as save_connection_holds_row), no longer holds the row. Its own DELETE or UPDATE would find nothing, and
// has nothing left to write. Not a row whose UPDATE gives it another row above: a save that moves it would not keep it.
bool tv_row_went_with_row_above(tm_table_view_rec& record, int occurrence, std::string_view seeing = {});

// After the row's statement, on the save's connection: the first of the table views whose table still holds rows that
// name the row so, or, at the levels further below, that name a row above them by its old values, also where the
// question cannot be asked. Nothing when the database saw to them all. `seeing` is the cursor that ran the statement,
// where only it may see what the statement changed (save_connection_holds_row).
std::optional<std::string> tv_child_still_below(std::span<const RowsLeftToDatabase> left, std::string_view seeing = {});

// Before the row's statement: the first of the table views for which the question that tv_child_still_below asks after
// it cannot be asked now (its answer does not matter yet). Nothing when every one can.
std::optional<std::string> tv_child_not_to_be_asked(std::span<const RowsLeftToDatabase> left);

// Rows below a deleted row that the database deleted with it, or made to name another (`tv_child_still_below` found
// none naming it), and rows below a renamed row that it gave their columns' defaults (`leave_form`): once the save is
// kept, the form shows them no more, as it shows none of the rows that it deleted itself and saved, and nothing is left
// to delete of them; nor the rows below them in turn.
// Where `for_rollback` says that the save's transaction is still open (a save of one table view, whose writes wait for
// the application's commit), the rows are kept for its rollback, which shows them again (bi_keep_dropped), as the
// database holds them again: with what the transaction renamed in them undone, and the images they had before it.
void tv_drop_rows_deleted_below(std::span<const RowsLeftToDatabase> deleted, bool for_rollback = false);

// After a rollback: rows that the form dropped below a deleted row, which the database holds again, are on the form
// again where they stood, with their images, and so are the rows below them, where their table views name none since.
// The noting of changes is off meanwhile. Where no group ties a table view's arrays together, each array takes the row
// back; a word-wrapped member, whose one text belongs to the first row, takes that whole.
void tv_show_dropped_rows_again(tm_table_view_rec& record, std::span<const bi_dropped_row_rec> rows);

// Rows below a renamed row that the database gave its new values (`tv_child_still_below` found none naming the old
// ones), and those further below that it gave them in turn: from the row's statement on, the members that show the
// child's columns for the link show the new values, in their own formats, and their before images hold them, as if
// the rows had been fetched so. A save of such a row, later in the same save or after it, then writes what the
// database holds, not the old values back. Until the save's transaction ends, the rows that came from the database
// keep their old values and images for its rollback, which gives them back (bi_keep_renamed); its commit keeps the
// new ones; where each cursor has a connection of its own, that of the cursor that `ran` the row's statement (empty:
// the save cursor). The noting of changes is off meanwhile. So too the values that the rows below take through the
// link from the row above (`followed`): a row added below it is inserted under its new value.
void tv_rename_rows_below(std::span<const RowsLeftToDatabase> renamed, std::string_view ran = {});

// Of the rows below a renamed row that the database saw to, at every level, those that its keys gave their columns'
// defaults (`leave_form`), each with the cursor that `ran` the row's statement: they leave the form once the save is
// kept (tv_drop_rows_deleted_below).
std::vector<RowsLeftToDatabase> tv_rows_leaving_form(std::span<const RowsLeftToDatabase> renamed, std::string_view ran);

}  // namespace kov
