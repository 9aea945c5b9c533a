// Before a set of rows: what the columns are, where they go and how many rows fit there.
#include <algorithm>
#include <limits>

#include <kov/dm_data.h>
#include <kov/fields.h>

#include "dm/cursor.h"
#include "dm/data/fetch.h"
#include "dm/data/lines.h"
#include "dm/data/store_value.h"
#include "dm/driver_calls.h"
#include "runtime/boundary.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr int unlimited = std::numeric_limits<int>::max();
constexpr int most_rows_per_fetch = 1000;
constexpr int default_max_fetches = 1000;

int rows_per_fetch_setting = most_rows_per_fetch;
int max_fetches_setting = default_max_fetches;

std::unique_ptr<Column> make_column(const Cursor& cursor, std::string_view name, int size, int length, int type) {
    const int handling = cursor.owner().case_handling;
    std::string adjusted(name.substr(0, dm_max_name_length));
    if (handling == DM_FORCE_TO_LOWER_CASE) adjusted = to_lower(adjusted);
    if (handling == DM_FORCE_TO_UPPER_CASE) adjusted = to_upper(adjusted);

    auto column = std::make_unique<Column>(std::move(adjusted));
    column->size = size;
    column->described_length = length;
    column->described_type = type;
    return column;
}

// These two leave `column` empty when they have nothing to say.
int describe_as_declared(const Cursor& cursor, const ColumnDescription& entry, std::unique_ptr<Column>& column) {
    if (entry.left_to_driver()) return 0;
    dm_param_block& block = dm_parameters();
    block.text = dm_scratch_buffer().data();
    block.value = static_cast<int>(copy_text(dm_scratch_buffer(), entry.name));
    block.index = entry.length;
    block.length = 0;
    block.type = 0;
    if (const int error = dm_call_driver_with(DM_OP_DESCRIBE_TYPE, entry.type)) return error;
    if (block.type != 0) column = make_column(cursor, entry.name, block.index, block.length, block.type);
    return 0;
}

int describe_by_driver(const Cursor& cursor, int number, std::unique_ptr<Column>& column) {
    dm_param_block& block = dm_parameters();
    block.index = number;
    block.value = dm_max_name_length;
    block.text = dm_scratch_buffer().data();
    block.length = 0;
    if (const int error = dm_call_driver_on(DM_OP_DESCRIBE_COLUMN, nullptr)) return error;
    if (block.value <= 0 || !block.text) return 0;

    const std::string_view name(block.text, std::min(static_cast<std::size_t>(block.value), dm_max_name_length));
    column = make_column(cursor, name.substr(0, name.find('\0')), block.index, block.length, block.type);
    return 0;
}

int describe_columns(const Cursor& cursor, Columns& columns) {
    const auto& entries = cursor.descriptions;
    dm_parameters().index = unlimited;
    if (const int error = entries.empty() ? dm_call_driver(DM_OP_COLUMN_COUNT) : 0) return error;
    const int count = entries.empty() ? dm_parameters().index : static_cast<int>(entries.size());

    for (int number = 1; number <= count; ++number) {
        std::unique_ptr<Column> column;
        int error = entries.empty() ? 0 : describe_as_declared(cursor, entries[columns.size()], column);
        if (error == 0 && !column) error = describe_by_driver(cursor, number, column);
        if (error != 0 || !column) return error;
        columns.push_back(std::move(column));
    }
    return 0;
}

void set_columns(Cursor& cursor, Columns columns) {
    cursor.select_columns = std::move(columns);
    cursor.columns = link_records(cursor.select_columns);
}

void find_targets(const Cursor& cursor, Columns& columns, bool for_lines_only) {
    int number = 0;
    for (const auto& column : columns) {
        const std::string& name = column->own_name;
        ++number;
        column->target_name = cursor.has(DM_CURSOR_DIRECT_NAMES) ? name : dm_alias_target(name, number);
        column->target = for_lines_only ? dm_format_target(*column, cursor.shape.formats.text_for(name, number))
                                        : dm_find_target(column->target_name);
        column->line_target = dm_line_target(column->target);
    }
}

// The occurrences that all targets have.
int common_capacity(const Columns& columns) {
    std::optional<int> least;
    for (const auto& column : columns) {
        if (column->target.kind != Target::Kind::none)
            least = std::min(least.value_or(unlimited), column->target.capacity);
    }
    return least == unlimited ? max_fetches_setting : least.value_or(0);
}

int rows_wanted(const Cursor& cursor, int first) {
    if (cursor.output.to_file_only()) return unlimited;
    int room = 0;
    if (cursor.output.to_field()) {
        const auto field = dm_resolve_writable(cursor.output.field_name);
        if (field) room = ref_max_occurrences(*field) - first + (cursor.output.heading ? 0 : 1);
    } else {
        room = common_capacity(cursor.select_columns) - first + 1;
        if (cursor.has(DM_FETCH_ONE_ROW)) room = std::min(room, 1);
    }
    return std::max(std::min(room, cursor.shape.max_occurrences), 0);
}

bool bind_columns(Cursor& cursor) {
    const bool by_arrays = cursor.engine().has(DM_ENGINE_ARRAY_FETCH) && !cursor.has(DM_FETCH_ROW_BY_ROW);
    cursor.rows_per_fetch =
        by_arrays ? std::min({cursor.progress.rows_wanted, max_fetches_setting, rows_per_fetch_setting}) : 1;

    int number = 0;
    return std::ranges::all_of(cursor.select_columns, [&](const auto& column) {
        column->flags = dm_is_suppressed(cursor, column->own_name, ++number) ? DM_COLUMN_SUPPRESS_REPEATS : 0;
        return column->bind(number, cursor.rows_per_fetch);
    });
}

}  // namespace

void dm_find_targets(Cursor& cursor) {
    find_targets(cursor, cursor.select_columns, !cursor.output.to_column_targets());
}

int dm_fetch_start(Cursor& cursor, bool renew) {
    cursor.progress.next_occurrence = 0;
    cursor.progress.rows_wanted = 0;
    cursor.rows_per_fetch = 0;
    if (renew) set_columns(cursor, {});
    for (const auto& column : cursor.select_columns) column->release_buffers();

    if (cursor.select_columns.empty()) {
        Columns described;
        if (const int error = describe_columns(cursor, described)) return error;
        set_columns(cursor, std::move(described));
    }
    if (cursor.select_columns.empty()) return 0;

    dm_find_targets(cursor);
    const int first = std::max(cursor.shape.first_occurrence < 0 ? sm_occur_no() : cursor.shape.first_occurrence, 1);
    cursor.progress.next_occurrence = first;
    cursor.progress.rows_wanted = rows_wanted(cursor, first);
    if (cursor.progress.rows_wanted == 0 || bind_columns(cursor)) return 0;

    set_columns(cursor, {});
    return SM_MALLOC;
}

int dm_store_returned(Cursor& cursor, Columns& columns, const std::vector<int>& rows) {
    find_targets(cursor, columns, false);
    int error = 0;
    for (std::size_t i = 0; i < columns.size() && error == 0; ++i) {
        Column& column = *columns[i];
        Target& target = column.target;
        if (cursor.has(DM_CURSOR_DIRECT_NAMES) && target.kind == Target::Kind::reference)
            dm_clear_target(target.reference);
        for (int row = 0; row < rows[i] && error == 0; ++row) {
            error = dm_store_value(column, target, row + 1, column.cell(row));
        }
    }
    dm_validate_stored();
    return error;
}

}  // namespace kov

using namespace kov;

int dm_set_max_rows_per_fetch(int rows) try {
    if (rows > 0) rows_per_fetch_setting = std::min(rows, most_rows_per_fetch);
    return rows_per_fetch_setting;
}
KOV_BOUNDARY(SM_MALLOC)

int dm_set_max_fetches(int rows) try {
    if (rows > 0) max_fetches_setting = rows;
    return max_fetches_setting;
}
KOV_BOUNDARY(SM_MALLOC)
