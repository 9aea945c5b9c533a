// Cursors: a statement with its parameters, its result and the settings that say where the rows go.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dm/connection.h"
#include "dm/data/binding.h"
#include "dm/data/column.h"
#include "dm/data/query_output.h"
#include "dm/data/result_shape.h"
#include "dm/scroll_file.h"

namespace kov {

// An entry of the DESCRIBE statement.
struct ColumnDescription {
    static constexpr int drivers_length = -1;

    bool left_to_driver() const { return type == "?" || length == drivers_length; }

    std::string name;
    std::string type;
    int length = 0;
};

// How far the fetch has got. An execution starts it afresh.
struct FetchProgress {
    int next_occurrence = 0;
    int rows_wanted = 0;
    int rows_fetched = 0;  // from the driver, since the execution
};

// Where a cursor without a scroll file stands, for the drivers that can position a result.
struct RowPosition {
    int row = 0;
    int highest_row = 0;
};

struct Cursor : cursor_rec {
    Cursor(Connection& connection, std::string name, int number);
    Cursor(const Cursor&) = delete;
    Cursor& operator=(const Cursor&) = delete;

    bool has(dm_cursor_state flag) const { return (state & flag) != 0; }
    void set(dm_cursor_state flag, bool on = true) { state = on ? state | flag : state & ~flag; }
    void clear(dm_cursor_state flag) { set(flag, false); }
    bool has(dm_fetch_flag flag) const { return (fetch_flags & flag) != 0; }
    Connection& owner() const { return static_cast<Connection&>(*connection); }
    Engine& engine() const { return owner().owner(); }

    const std::string own_name;
    std::string statement;  // as the driver got it

    // The records behind `binds`, `columns` and `types`; see link_records.
    std::vector<std::unique_ptr<Parameter>> parameters;
    // Counts the statements dropped (dm_cursor_reset): a binding whose values call the application tells by it whether
    // the statement was declared anew meanwhile.
    std::uint64_t statements_dropped = 0;
    Columns select_columns;
    std::vector<dm_type_rec> declared_types;

    std::vector<ColumnDescription> descriptions;
    ResultShape shape;
    QueryOutput output;

    FetchProgress progress;
    int last_fetch_rows = 0;  // delivered by the last fetch that delivered any
    RowPosition position;
    std::optional<ScrollFile> scroll_file;

    bool buffer_rows_sent = false;
    bool was_prepared = false;  // for this statement or an earlier one
    OwnedBlock<void> own_driver_data;
    bool closed = false;  // see dm_retire
};

inline constexpr std::string_view dm_default_cursor_name = "default_cursor";

// The named cursors, newest first.
inline Chain<Cursor> dm_cursors(connection_rec& connection) { return Chain<Cursor>(connection.cursors); }
// Those of every engine and connection.
std::vector<Cursor*> dm_all_named_cursors();

// The current engine's current cursor, or null.
Cursor* dm_current_cursor();
// An empty name, or "default_cursor", means the default cursor of the current connection.
Cursor* dm_cursor_find(std::string_view name);
// Makes the cursor current with its connection and engine. Null when there is none, when it is not connected, or when
// the statement's prefix has already made the choice.
Cursor* dm_cursor_select(std::string_view name);
void dm_cursor_make_current(Cursor& cursor);

// On the current connection; the cursor becomes current. 0 or DM_MANY_CURSORS.
int dm_cursor_new_named(std::string_view name);
// Does nothing when the connection has its default cursor.
int dm_cursor_new_default();
// It is closed even when the driver answers with an error.
int dm_cursor_close(Cursor& cursor);
// Whether the cursor, or its engine, has been closed (retired, see dm_retire), as the application's code may have done
// within a call that stores or takes a value.
bool dm_cursor_gone(const Cursor& cursor);
// Drops the current cursor's statement and keeps its settings. 0 or the driver's error.
int dm_cursor_reset(Cursor& cursor);

// Empties the scroll file, if there is one, and forgets the position in the result. 0 or SM_FILEIO.
int dm_scroll_rewind(Cursor& cursor);

// For compatibility mode: the value goes to every named cursor, and to each cursor made from now on.
void dm_cursor_set_start(int row);
void dm_cursor_set_first_occurrence(int occurrence);
void dm_cursor_set_max_occurrences(int count);

}  // namespace kov
