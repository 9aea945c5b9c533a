// The CONTINUE family pages through a result. Going back takes a scroll file, or a driver that can position.
#include <algorithm>
#include <limits>

#include "dm/cursor.h"
#include "dm/data/fetch.h"
#include "dm/driver_calls.h"
#include "dm/statement.h"
#include "dm/statements/handlers.h"
#include "dm/tokens.h"

namespace kov::dbms {
namespace {

int rows_sum(int one, int other) {
    return static_cast<int>(std::min<std::int64_t>(std::int64_t{one} + other, std::numeric_limits<int>::max()));
}

// The next fetch delivers from where the scroll file stands.
int replay(Cursor& cursor, bool positioned = true) {
    if (!positioned) return SM_FILEIO;
    if (cursor.scroll_file->at_end()) return 0;
    cursor.clear(DM_CURSOR_NO_MORE_ROWS);
    cursor.clear(DM_CURSOR_RECORDING);
    cursor.set(DM_CURSOR_REPLAYING);
    return 0;
}

// Fetches the rest of the result, and with that writes it to the scroll file.
int record_remaining_rows(Cursor& cursor) {
    cursor.scroll_file->go_to_end();
    cursor.clear(DM_CURSOR_REPLAYING);
    while (!cursor.has(DM_CURSOR_END_REACHED) && cursor.progress.rows_wanted > 0) {
        const int result = dm_fetch_rows(cursor);
        if (result != 0 && result != DM_NO_MORE_ROWS) return result;
        // Storing the rows may have run the application's code.
        if (!cursor.scroll_file) return DM_NO_CURSOR;
        if (const int error = dm_fetch_start(cursor, false)) return error;
        if (result == DM_NO_MORE_ROWS) break;
    }
    return 0;
}

bool driver_positions(const Cursor& cursor, dm_engine_flag way) {
    return cursor.engine().has(way) && cursor.buffer_rows != 0;
}

int find_lowest_row(const Cursor& cursor, int& row) {
    dm_parameters().row = 1;
    const int result = dm_call_driver(DM_OP_LOWEST_ROW);
    row = std::max(dm_parameters().row, cursor.shape.start_row);
    return result;
}

// As near to the row as the driver and START allow.
int position_driver(Cursor& cursor, int lowest_row, int row) {
    dm_parameters().row = std::max(lowest_row, row);
    if (const int error = dm_call_driver(DM_OP_POSITION)) return error;
    cursor.position.row = dm_parameters().row;
    cursor.clear(DM_CURSOR_NO_MORE_ROWS);
    cursor.set(DM_CURSOR_ROW_PENDING);
    return 0;
}

// Each of these leaves the cursor before the set of rows to show.

int stay(Cursor& cursor) { return cursor.has(DM_CURSOR_NO_MORE_ROWS) ? DM_NO_MORE_ROWS : 0; }

int go_up(Cursor& cursor) {
    const int rows_back = rows_sum(cursor.last_fetch_rows, cursor.progress.rows_wanted);
    if (cursor.scroll_file) {
        if (cursor.last_fetch_rows >= cursor.scroll_file->rows_read()) return DM_NO_MORE_ROWS;
        return replay(cursor, cursor.scroll_file->step_back(rows_back));
    }
    if (!driver_positions(cursor, DM_ENGINE_POSITIONS_UP)) return DM_BAD_CMD;
    int lowest = 1;
    if (const int error = find_lowest_row(cursor, lowest)) return error;
    if (cursor.position.row - lowest < cursor.last_fetch_rows) return DM_NO_MORE_ROWS;
    return position_driver(cursor, lowest, cursor.position.row - rows_back + 1);
}

int go_to_top(Cursor& cursor) {
    if (cursor.scroll_file) {
        cursor.scroll_file->go_to_start();
        return replay(cursor);
    }
    if (!driver_positions(cursor, DM_ENGINE_POSITIONS_TOP)) return DM_BAD_CMD;
    int lowest = 1;
    if (const int error = find_lowest_row(cursor, lowest)) return error;
    return position_driver(cursor, lowest, lowest);
}

int go_to_bottom(Cursor& cursor) {
    if (cursor.scroll_file) {
        if (const int error = record_remaining_rows(cursor)) return error;
        return replay(cursor, cursor.scroll_file->step_back(cursor.progress.rows_wanted));
    }
    if (!driver_positions(cursor, DM_ENGINE_POSITIONS_BOTTOM)) return DM_BAD_CMD;
    if (cursor.progress.rows_wanted == 0) return 0;
    while (!cursor.has(DM_CURSOR_END_REACHED)) {
        const int result = dm_fetch_driver(cursor, cursor.progress.rows_wanted);
        if (result != 0 && result != DM_NO_MORE_ROWS) return result;
        cursor.set(DM_CURSOR_END_REACHED, result == DM_NO_MORE_ROWS);
    }
    int lowest = 1;
    if (const int error = find_lowest_row(cursor, lowest)) return error;
    return position_driver(cursor, lowest, cursor.position.highest_row - cursor.progress.rows_wanted + 1);
}

int dm_continue(std::string_view text, int (*move)(Cursor&)) {
    if (dm_prefix() == Prefix::cursor && !text.empty()) return DM_BAD_ARGS;
    if (const int error = select_cursor_argument(text)) return error;
    Cursor& cursor = *dm_current_cursor();
    if (!cursor.has(DM_CURSOR_HAS_RESULT) || !cursor.has(DM_CURSOR_FETCHED) || cursor.output.to_file_only()) {
        return DM_BAD_CMD;
    }
    if (const int error = dm_fetch_start(cursor, false)) return error;
    if (cursor.select_columns.empty()) return 0;

    const int moved = move(cursor);
    const int result = moved != 0 ? moved : dm_fetch_rows(cursor);
    dm_fetch_finish(cursor);
    return result;
}

}  // namespace

int continue_down(std::string_view text) { return dm_continue(text, stay); }
int continue_up(std::string_view text) { return dm_continue(text, go_up); }
int continue_top(std::string_view text) { return dm_continue(text, go_to_top); }
int continue_bottom(std::string_view text) { return dm_continue(text, go_to_bottom); }

int store(std::string_view text) {
    Cursor* const cursor = dm_current_cursor();
    if (!cursor) return DM_NO_CURSOR;
    if (cursor->scroll_file) {
        // The driver stands after the last row that was recorded, wherever the replay stood.
        const bool at_end = cursor->has(DM_CURSOR_END_REACHED);
        cursor->scroll_file.reset();
        dm_scroll_rewind(*cursor);
        if (at_end) cursor->set(DM_CURSOR_NO_MORE_ROWS);
    }
    if (!dm_token_is(text, "FILE")) return 0;

    std::string path =
        text.empty() ? create_temporary_file().value_or("") : std::string(dm_token_text(text).value_or(""));
    File file = rt_fopen(path, OpenMode::create_update);
    if (!file) return SM_NOFILE;
    cursor->scroll_file.emplace(std::move(path), std::move(file));
    return 0;
}

}  // namespace kov::dbms
