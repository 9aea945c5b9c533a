#include "dm/odbc/results.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "dm/odbc/bounded_wait.h"
#include "dm/odbc/environment.h"
#include "dm/status/diagnostics.h"
#include "runtime/text.h"

namespace kov::odbc {
namespace {

constexpr int longest_name = 255;
constexpr int longest_text = 1'000'000;
constexpr int longest_binary = 16 * longest_text;
// A described length above this says little about the values.
constexpr int longest_ordinary_column = 8000;
constexpr int real_display_length = 13, double_display_length = 22, timestamp_display_length = 20;

// 0 when it is unknown.
int column_size(SQLSMALLINT type, SQLULEN size) {
    if (type == SQL_LONGVARCHAR) return static_cast<int>(std::min<SQLULEN>(size, longest_text));
    if (size == INT32_MAX && type != SQL_LONGVARBINARY) return 0;
    // Room is left for a sign and a decimal point.
    return static_cast<int>(std::min<SQLULEN>(size, INT32_MAX - 2));
}

int date_display_length(const StatementHandle& handle, SQLUSMALLINT number, int decimal_digits) {
    SQLLEN length = 0;
    SQLColAttribute(handle, number, SQL_DESC_DISPLAY_SIZE, nullptr, 0, nullptr, &length);
    return std::max(static_cast<int>(std::min<SQLLEN>(length, longest_name)),
                    decimal_digits + timestamp_display_length);
}

SQLSMALLINT c_type_of(const dm_column_rec& column) {
    if ((column.binding_type & DM_TYPE_MASK) == DM_TYPE_CHAR) return SQL_C_CHAR;
    switch (column.described_type & DM_TYPE_MASK) {
        case DM_TYPE_FLOAT:
        case DM_TYPE_DOUBLE: return SQL_C_DOUBLE;
        case DM_TYPE_BINARY: return SQL_C_BINARY;
        default: return SQL_C_CHAR;
    }
}

SQLRETURN fetch_array(odbc_stmt_rec& statement, size_t rows) {
    if (statement.row_states.size() != rows) {
        const SQLRETURN code = SQLSetStmtAttr(statement.handle, SQL_ROWSET_SIZE, sql_number(rows), 0);
        if (!succeeded(code)) return code;
        statement.row_states.resize(rows);
    }
    SQLULEN fetched = 0;
    const SQLRETURN code = SQLExtendedFetch(statement.handle, SQL_FETCH_NEXT, 0, &fetched, statement.row_states.data());
    statement.rows_fetched = std::min<size_t>(fetched, rows);
    // A row that failed among others shows only in its state.
    const std::span states(statement.row_states.data(), statement.rows_fetched);
    return code == SQL_SUCCESS_WITH_INFO && std::ranges::count(states, SQL_ROW_ERROR) > 0 ? SQLRETURN{SQL_ERROR} : code;
}

int end_of_rows(cursor_rec& cursor) {
    if (cursor.state & DM_CURSOR_MORE_RESULTS) cursor.state |= DM_CURSOR_NO_MORE_ROWS;
    if (const int code = environment().no_more_rows_value) {
        cursor.connection->engine->error.code = code;
        dm_engine_note(DM_NOTE_ERROR);
    }
    return DM_NO_MORE_ROWS;
}

}  // namespace

int count_columns(odbc_stmt_rec& statement, int& count) {
    SQLSMALLINT columns = 0;
    const int result = statement.handle.check(SQLNumResultCols(statement.handle, &columns));
    count = columns;
    statement.exact_columns.assign(static_cast<size_t>(std::max<SQLSMALLINT>(columns, 0)), false);
    return result;
}

int describe_column(odbc_stmt_rec& statement, dm_param_block& block) {
    const StatementHandle& handle = statement.handle;
    const auto number = static_cast<SQLUSMALLINT>(block.index);
    char name[longest_name + 1] = "";
    SQLSMALLINT name_length = 0, type = 0, digits = 0, nullable = 0;
    SQLULEN given_size = 0;
    const SQLRETURN code = SQLDescribeCol(handle, number, sql_text(name), longest_name, &name_length, &type,
                                          &given_size, &digits, &nullable);
    if (const int error = handle.check(code)) return error;
    const size_t copied = copy_text({block.text, sizeof name}, statement.catalog ? to_lower(name) : name);
    block.value = std::max(static_cast<int>(copied), 1);

    const int size = block.index = column_size(type, given_size);
    // Any column may be NULL: drivers deny it for a NOT NULL column even on the outer side of a join.
    const auto describe = [&](int dm_type, int display_length) {
        block.type = dm_type | DM_TYPE_NULL;
        block.length = display_length;
        return 0;
    };
    const auto index = static_cast<size_t>(number - 1);
    if (index < statement.exact_columns.size()) statement.exact_columns[index] = family_of(type) == TypeFamily::exact;
    switch (family_of(type)) {
        case TypeFamily::exact: return describe(DM_TYPE_DOUBLE, size + 2);
        case TypeFamily::integer: return describe(DM_TYPE_CHAR, size + 1);
        case TypeFamily::approximate:
            return describe(DM_TYPE_DOUBLE, type == SQL_REAL ? real_display_length : double_display_length);
        case TypeFamily::date_time: return describe(DM_TYPE_DATE, date_display_length(handle, number, digits));
        case TypeFamily::binary: return describe(DM_TYPE_BINARY, size);
        default: return describe(type == SQL_LONGVARCHAR ? DM_TYPE_LONG_DATA : DM_TYPE_CHAR, size);
    }
}

// There is room for all that the target takes: some sources hold longer values than they describe. A column without a
// target is not fetched.
int row_length_for(const odbc_stmt_rec* statement, int number, dm_column_rec& column) {
    if (column.target_width <= 0) return 0;
    const auto index = static_cast<size_t>(number - 1);
    const bool is_exact =
        statement && number > 0 && index < statement->exact_columns.size() && statement->exact_columns[index];
    if (is_exact && (column.binding_type & DM_TYPE_MASK) == DM_TYPE_DOUBLE) {
        column.binding_type = (column.binding_type & ~DM_TYPE_MASK) | DM_TYPE_CHAR;
        return std::max(std::min(column.size, longest_text) + 3, longest_exact_number) + 1;
    }
    const SQLSMALLINT c_type = c_type_of(column);
    if (c_type == SQL_C_DOUBLE) return sizeof(double);
    if ((column.described_type & DM_TYPE_MASK) == DM_TYPE_DATE)
        return std::max(column.described_length, timestamp_display_length) + 1;

    const int described = column.described_length > 0 ? column.described_length : column.size;
    const int wanted = std::min(column.target_width, c_type == SQL_C_BINARY ? longest_binary : longest_text);
    const int length = std::max(described <= longest_ordinary_column ? described : 0, wanted);
    return length > 0 && c_type == SQL_C_CHAR ? length + 1 : length;
}

// Each CONTINUE binds the columns anew, to other buffers.
int bind_column(cursor_rec& cursor, int number, const dm_column_rec& column) {
    odbc_stmt_rec& statement = *data_of(&cursor);
    if (number < 1) return DM_DRIVER_FAILED;
    const auto position = static_cast<SQLUSMALLINT>(number);
    if (statement.indicators.size() < position) statement.indicators.resize(position);
    std::vector<SQLLEN>& indicators = statement.indicators[position - 1u];

    const bool is_wanted = column.row_length > 0;
    if (!is_wanted && indicators.empty()) return 0;
    indicators.assign(is_wanted ? static_cast<size_t>(std::max(cursor.rows_per_fetch, 1)) : 0, SQL_NULL_DATA);
    return statement.handle.check(SQLBindCol(statement.handle, position, c_type_of(column),
                                             is_wanted ? column.data : nullptr, column.row_length,
                                             is_wanted ? indicators.data() : nullptr));
}

int fetch(cursor_rec& cursor, int rows) {
    odbc_stmt_rec& statement = *data_of(&cursor);
    const bool one_at_a_time = statement.catalog && statement.catalog->function_id() == SQL_API_SQLCOLUMNS;
    // The two ways of fetching cannot be mixed on a handle, should the option have changed.
    const bool by_array = !statement.row_states.empty() || data_of(cursor.connection)->source.has_extended_fetch;
    const int wanted = one_at_a_time ? 1 : std::clamp(rows, 1, std::max(cursor.rows_per_fetch, 1));

    statement.rows_fetched = 1;
    // A source that reads its rows as they are fetched (PostgreSQL's declared cursors) may wait for locks here too.
    const BoundedWait wait(cursor, WaitingCall::other);
    const SQLRETURN code = by_array ? fetch_array(statement, static_cast<size_t>(wanted)) : SQLFetch(statement.handle);
    if (!succeeded(code)) statement.rows_fetched = 0;
    cursor.connection->engine->row_count = static_cast<int>(statement.rows_fetched);
    if (code == SQL_NO_DATA) return end_of_rows(cursor);
    const int result = statement.handle.check(code);
    wait.tell_if_stopped(code);
    return result;
}

// A number given as its text whose whole digits did not fit is beyond what a double holds: it lands as an infinity, as
// a double would, not as the number its first digits make.
void mark_too_long(char* value, SQLLEN room) {
    const std::string_view kept(value, static_cast<size_t>(room));
    if (kept.find('.') != std::string_view::npos) return;
    copy_text({value, static_cast<size_t>(room) + 1}, kept.starts_with('-') ? "-inf" : "inf");
}

void complete_column(const odbc_stmt_rec& statement, int number, dm_column_rec& column) {
    if (number < 1 || number > std::ssize(statement.indicators)) return;
    const std::vector<SQLLEN>& indicators = statement.indicators[static_cast<size_t>(number - 1)];
    const SQLSMALLINT c_type = c_type_of(column);
    const SQLLEN room = column.row_length - (c_type == SQL_C_CHAR);
    const bool is_number_text = (column.described_type & DM_TYPE_MASK) == DM_TYPE_DOUBLE && c_type == SQL_C_CHAR;

    for (size_t row = 0; row < std::min(statement.rows_fetched, indicators.size()); ++row) {
        const SQLLEN indicator = indicators[row];
        const SQLLEN length = indicator == SQL_NO_TOTAL ? room : std::clamp<SQLLEN>(indicator, 0, room);
        if (column.indicators) column.indicators[row] = indicator == SQL_NULL_DATA ? -1 : 0;
        if (column.lengths) column.lengths[row] = static_cast<unsigned short>(std::min<SQLLEN>(length, UINT16_MAX));
        if (column.long_lengths) column.long_lengths[row] = static_cast<int>(length);
        const auto value = [&] {
            return static_cast<char*>(column.data) + row * static_cast<size_t>(column.row_length);
        };
        // A text target is given the whole buffer, where an earlier row must not show through.
        if (c_type == SQL_C_BINARY) std::fill(value() + length, value() + room, '\0');
        if (is_number_text && (indicator == SQL_NO_TOTAL || indicator > room)) mark_too_long(value(), room);
    }
}

}  // namespace kov::odbc
