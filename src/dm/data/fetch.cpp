#include "dm/data/fetch.h"

#include <algorithm>

#include "dm/cursor.h"
#include "dm/data/row_delivery.h"
#include "dm/data/store_value.h"
#include "dm/driver_calls.h"
#include "runtime/bytes.h"

namespace kov {
namespace {

using Row = std::vector<Cell>;

// In the scroll file a cell is its length and its bytes.
constexpr std::uint32_t null_length = 0xFFFFFFFF;

std::string encode_row(const Row& row) {
    std::string record;
    for (const Cell& cell : row) {
        append_u32(record, cell ? static_cast<std::uint32_t>(cell->size()) : null_length);
        record += cell.value_or("");
    }
    return record;
}

bool decode_row(std::string_view record, Row& row) {
    ByteReader reader(record);
    for (Cell& cell : row) {
        const std::uint32_t length = reader.u32();
        cell = length == null_length ? Cell() : reader.bytes(length);
    }
    return reader.ok();
}

int skip_to_start_row(Cursor& cursor) {
    for (int left = std::max(cursor.shape.start_row, 1) - 1; left > 0; left -= cursor.engine().row_count) {
        if (const int error = dm_fetch_driver(cursor, left)) return error;
    }
    return 0;
}

int complete_columns(Cursor& cursor) {
    int number = 0;
    for (const auto& column : cursor.select_columns) {
        dm_parameters().index = ++number;
        if (const int error = dm_call_driver_on(DM_OP_COLUMN_DATA, static_cast<dm_column_rec*>(column.get())))
            return error;
    }
    return 0;
}

// The rows that the driver has put into the columns' buffers.
int deliver_buffered(Cursor& cursor, int count, RowDelivery& delivery) {
    if (const int error = complete_columns(cursor)) return error;
    Row row(cursor.select_columns.size());
    for (int index = 0; index < count; ++index) {
        std::ranges::transform(cursor.select_columns, row.begin(),
                               [&](const auto& column) { return column->cell(index); });
        if (cursor.scroll_file && !cursor.scroll_file->append(encode_row(row))) return SM_FILEIO;
        if (const int error = delivery.deliver(row)) return error;
    }
    return 0;
}

int replay_row(Cursor& cursor, RowDelivery& delivery) {
    ScrollFile& file = *cursor.scroll_file;
    if (!file.at_end()) {
        Row row(cursor.select_columns.size());
        const auto record = file.read();
        if (!record || !decode_row(*record, row)) return SM_FILEIO;
        if (const int error = delivery.deliver(row)) return error;
    }
    if (!file.at_end()) return 0;
    cursor.clear(DM_CURSOR_REPLAYING);
    return cursor.has(DM_CURSOR_END_REACHED) ? DM_NO_MORE_ROWS : 0;
}

// The driver has been further on before, and goes back to a row by its number.
bool refetches(const Cursor& cursor) {
    return !cursor.scroll_file && cursor.engine().has(DM_ENGINE_NUMBERED_FETCH) && cursor.buffer_rows != 0 &&
           cursor.position.row < cursor.position.highest_row;
}

int refetch_row(Cursor& cursor, RowDelivery& delivery) {
    dm_parameters().row = cursor.position.row + 1;
    if (const int error = dm_call_driver(DM_OP_POSITION)) return error;
    cursor.position.row = dm_parameters().row;
    return deliver_buffered(cursor, 1, delivery);
}

// The last rows may come together with DM_NO_MORE_ROWS.
int fetch_new_rows(Cursor& cursor, RowDelivery& delivery) {
    const int result = dm_fetch_driver(cursor, delivery.rows_left());
    const int count = result == 0 || result == DM_NO_MORE_ROWS ? cursor.engine().row_count : 0;
    const int error = count > 0 ? deliver_buffered(cursor, count, delivery) : 0;
    return error != 0 ? error : result;
}

int deliver_next(Cursor& cursor, RowDelivery& delivery) {
    if (cursor.scroll_file && cursor.has(DM_CURSOR_REPLAYING)) return replay_row(cursor, delivery);
    if (cursor.has(DM_CURSOR_ROW_PENDING)) {
        cursor.clear(DM_CURSOR_ROW_PENDING);
        return deliver_buffered(cursor, 1, delivery);
    }
    return refetches(cursor) ? refetch_row(cursor, delivery) : fetch_new_rows(cursor, delivery);
}

int deliver_set(Cursor& cursor, RowDelivery& delivery) {
    int result = 0;
    if (cursor.progress.rows_fetched == 0) {
        result = delivery.begin();
        if (result == 0) result = skip_to_start_row(cursor);
    }
    while (result == 0 && delivery.rows_left() > 0) result = deliver_next(cursor, delivery);

    if (result == DM_NO_MORE_ROWS) {
        cursor.set(DM_CURSOR_NO_MORE_ROWS);
        cursor.set(DM_CURSOR_END_REACHED);
    }
    const bool written = delivery.finish() == 0 && (!cursor.scroll_file || cursor.scroll_file->flush());
    return written || (result != 0 && result != DM_NO_MORE_ROWS) ? result : SM_FILEIO;
}

}  // namespace

int dm_fetch_rows(Cursor& cursor) {
    if (cursor.progress.rows_wanted == 0) return 0;
    RowDelivery delivery(cursor);
    const int result = cursor.has(DM_CURSOR_NO_MORE_ROWS) ? DM_NO_MORE_ROWS : deliver_set(cursor, delivery);
    if (delivery.rows_delivered() != 0) cursor.last_fetch_rows = delivery.rows_delivered();
    dm_fetch_finish(cursor);

    if (dm_validate_stored() && !cursor.closed) dm_find_targets(cursor);
    cursor.engine().row_count = delivery.rows_delivered();
    return result;
}

int dm_fetch_driver(Cursor& cursor, int rows) {
    Engine& engine = cursor.engine();
    const int before = engine.has(DM_ENGINE_RUNNING_TOTAL) ? cursor.progress.rows_fetched : 0;
    const int wanted = std::min(rows, cursor.rows_per_fetch);
    engine.row_count = before;
    dm_parameters().index = wanted;
    const int result = wanted > 0 ? dm_call_driver(DM_OP_FETCH) : 0;

    const int fetched = std::clamp(engine.row_count - before, 0, std::max(wanted, 0));
    engine.row_count = fetched;
    cursor.progress.rows_fetched += fetched;
    if (!cursor.scroll_file) {
        cursor.position.row += fetched;
        cursor.position.highest_row = std::max(cursor.position.highest_row, cursor.position.row);
    }
    return result == 0 && fetched == 0 ? DM_NO_MORE_ROWS : result;
}

void dm_fetch_finish(Cursor& cursor) {
    for (const auto& column : cursor.select_columns) {
        if (column->target.secret) column->wipe_data();
    }
}

}  // namespace kov
