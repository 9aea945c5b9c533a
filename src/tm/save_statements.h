// The INSERT, UPDATE and DELETE of a table view's rows: a declaration of the save cursor, made once and reused, or
// made again for each row when regeneration is on, and one execution per row with that row's values.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tm/table_view.h"

namespace kov {

// The settings of the generator, for the whole run.
struct GenSettings {
    bool regenerate = false;
    bool selective_insert = false;
    bool selective_update = false;
    bool empty_is_null = true;
    int max_bind_name_length = 0;  // 0: no limit
};
inline GenSettings gen_settings;

enum class SaveKind { delete_row = 2, insert_row = 3, update_row = 4 };

// How the statements see the table view's rows. The defaults read the fields and the before images.
struct SaveRowAccess {
    // The whole text of a widget's occurrence.
    std::function<std::string(std::string_view widget, int occurrence)> text;
    // Whether the text is the widget's null text (its null edit, or blanks).
    std::function<bool(std::string_view widget, std::string_view text)> is_null;
    // Whether the widget's empty value is written as an empty text, not as NULL: a text field without a null edit.
    std::function<bool(std::string_view widget)> writes_empty_text;
    // The value when the row was fetched; nothing when it has no image, and the current text counts.
    std::function<std::optional<std::string>(const tm_table_view_rec& record, std::string_view widget, int occurrence)>
        before_image;
    std::function<bool(std::string_view widget)> word_wrapped;
    // The record's regenerate_insert_sql or regenerate_update_sql text; nothing when it has none.
    std::function<std::optional<std::string>(const tm_table_view_rec& record, SaveKind kind)> regenerate_text;
    // The application's regenerate_insert_sql or regenerate_update_sql.
    std::function<bool(SaveKind kind)> application_regenerates;
    std::function<bool()> new_mode;  // the transaction is in TM_NEW_MODE
    // Whether rows inserted below the row of `record` at the occurrence name it by what the form shows: a new row, or
    // one untouched since it was fetched or saved. A changed row from the database is named by its before image.
    // Unset: every row is named by its before image.
    std::function<bool(tm_table_view_rec& record, int occurrence)> named_as_shown;
};
SaveRowAccess gen_default_row_access();

// Sends one statement to the database manager; answers its result.
using StatementSink = std::function<int(const std::string& statement)>;

// 0 reuses one declaration; 1 and 2 declare again for each row (2: by the run's setting, which also decides the
// selective forms).
int gen_regeneration_mode(const tm_table_view_rec& record, SaveKind kind, const SaveRowAccess& rows);

// The declaration for the cursor: the whole statement in mode 0, else an empty cursor declared again at each row.
int gen_declare(tm_table_view_rec& record, SaveKind kind, std::string_view cursor, const SaveRowAccess& rows,
                const StatementSink& send);
// Executes the statement for one occurrence. 0 without sending anything when there is nothing to write.
int gen_execute(tm_table_view_rec& record, SaveKind kind, std::string_view cursor, int occurrence,
                const SaveRowAccess& rows, const StatementSink& send);

// A value that the row's INSERT binds: its column, the field reference it is read from, and whether it is empty, which
// the INSERT writes as NULL or, for a text written as such, as an empty text that other programs may hold as NULL.
struct InsertedValue {
    std::string column;
    std::string reference;
    bool empty = false;
    bool may_be_empty_text = false;
};
// The values that the occurrence's INSERT binds, as gen_execute would bind them; columns written as literals or
// expressions are left out.
std::vector<InsertedValue> gen_inserted_values(tm_table_view_rec& record, int occurrence, const SaveRowAccess& rows);

// The WHERE part of the occurrence's UPDATE or DELETE (`kind`), as gen_execute sends it: the conditions that follow
// " where " (empty where it tests nothing), with its bind names, and the USING entries that bind them. Nothing for an
// INSERT, or where the statement would not run (a DELETE of a table view without a key).
struct RowWhere {
    std::string conditions;
    std::vector<std::string> bindings;
};
std::optional<RowWhere> gen_row_where(tm_table_view_rec& record, SaveKind kind, int occurrence,
                                      const SaveRowAccess& rows);
// The table view above the record whose row the occurrence's INSERT would name by an empty key: a row typed below a row
// that has no key yet belongs to none, and goes on belonging to none once that row is given its key. Nothing where each
// key that the INSERT takes from the row above holds a value, or is that row's before image (a row from the database).
std::optional<std::string> gen_row_above_without_key(tm_table_view_rec& record, int occurrence,
                                                     const SaveRowAccess& rows);
// The key column of the record's own (neither joined from the row above nor a literal) that the occurrence's INSERT
// or UPDATE (`kind`) writes from an empty field: the row would be written under a key that no later
// statement of the form finds it by. Nothing where each such column holds a value.
std::optional<std::string> gen_key_column_left_empty(tm_table_view_rec& record, int occurrence,
                                                     const SaveRowAccess& rows, SaveKind kind);
// The key column of the record's own whose value the database gives the occurrence's row as its INSERT leaves it out
// (the column is not written on insert, or the selective insert leaves it empty: a serial, a default), where the form
// cannot tell what that is: the row's
// key on the form is not the row's. Where the database gives a left-out column no value (`left_out_is_null`), an empty
// field is the row's key, looked for as NULL. Nothing where the INSERT writes every such column.
std::optional<std::string> gen_key_column_given_by_database(tm_table_view_rec& record, int occurrence,
                                                            const SaveRowAccess& rows, bool left_out_is_null);

}  // namespace kov
