#include "dm/data/row_delivery.h"

#include <cstdio>

#include "dm/cursor.h"
#include "dm/data/lines.h"
#include "dm/data/store_value.h"
#include "fields/put.h"

namespace kov {

RowDelivery::RowDelivery(Cursor& cursor)
    : cursor_(cursor),
      field_(dm_resolve_writable(cursor.output.field_name)),
      occurrence_(cursor.progress.next_occurrence) {}

int RowDelivery::rows_left() const {
    return cursor_.progress.rows_wanted - (cursor_.output.to_file_only() ? 0 : delivered_);
}

int RowDelivery::write_line(const std::string& line) {
    std::FILE* file = cursor_.output.file.get();
    return std::fputs(line.c_str(), file) < 0 || std::fputc('\n', file) < 0 ? SM_FILEIO : 0;
}

void RowDelivery::put_in_field(std::string_view line) {
    if (ref_seek_occurrence(*field_, occurrence_)) fld_put_ref(*field_, line);
}

void RowDelivery::clear_column_targets() {
    for (const auto& column : cursor_.select_columns) {
        const Target& target = column->target;
        if (target.kind != Target::Kind::reference) continue;
        const int first = target.keeps_occurrence ? target.reference.occurrence : occurrence_;
        dm_clear_target_range(target.reference, first, cursor_.progress.rows_wanted);
    }
    for (const auto& column : cursor_.select_columns) dm_trim_item_count(column->target.reference);
}

int RowDelivery::begin() {
    if (std::exchange(begun_, true)) return 0;
    const QueryOutput& output = cursor_.output;
    if (output.to_column_targets()) clear_column_targets();

    if (field_) {
        const bool has_heading = output.heading && ref_max_occurrences(*field_) > 1;
        dm_clear_target_range(*field_, occurrence_ + (has_heading ? 1 : 0), cursor_.progress.rows_wanted);
        if (has_heading) {
            put_in_field(dm_heading_line(cursor_));
            ++occurrence_;
        }
    }
    if (!output.file || !output.heading) return 0;
    return write_line(dm_heading_line(cursor_) + '\n' + dm_dash_line(cursor_));
}

int RowDelivery::deliver(std::span<const Cell> row) {
    int error = begin();
    if (error == 0 && (cursor_.output.file || field_)) {
        std::string line;
        error = dm_row_line(cursor_, row, line);
        if (error == 0 && field_) put_in_field(line);
        if (error == 0 && !field_) error = write_line(line);
    }
    for (std::size_t i = 0; i < row.size() && error == 0 && cursor_.output.to_column_targets(); ++i) {
        Column& column = *cursor_.select_columns[i];
        error = dm_store_value(column, column.target, occurrence_, row[i]);
    }
    if (error != 0) return error;
    ++occurrence_;
    ++delivered_;
    return 0;
}

int RowDelivery::finish() {
    std::FILE* file = cursor_.output.file.get();
    return file && std::fflush(file) != 0 ? SM_FILEIO : 0;
}

}  // namespace kov
