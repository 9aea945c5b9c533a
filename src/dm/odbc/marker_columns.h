// The columns that a statement's markers write, as far as its text shows them, and those columns' types. A data source
// that describes every parameter as a text (SQLite does) tells no other way whether an empty text is meant for a text
// column or stands for no number.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "dm/odbc/api.h"

namespace kov::odbc {

// The column of the table that a marker's value is written into.
struct MarkerColumn {
    bool is_known() const { return !column.empty() || position > 0; }

    std::string schema;  // as the statement qualifies the table, or empty
    std::string table;
    std::string written_table;  // qualified and quoted as the statement has it
    std::string column;         // by name,
    size_t position = 0;        // or, when an INSERT names no columns, as the table's n-th (from 1)
    size_t row_size = 0;        // of its row of values, for one by position
};

struct StatementColumns {
    std::string schema;                 // of the table, where the statement names one
    std::string table;                  // the one written, or empty
    std::string written_table;          // qualified and quoted as the statement has it
    std::vector<MarkerColumn> markers;  // one for each "?" outside quotes and comments, in order
};

// Reads "INSERT INTO t [(c, ...)] VALUES (?, ...), ...", "INSERT INTO t [(c, ...)] SELECT ?, ... [UNION SELECT ...]"
// and "UPDATE t SET c = ?, ...": a value that is a marker alone is written into its column. A marker that is compared,
// or is part of an expression, writes no column: an empty text compared with a number column still finds the rows
// that hold that text, and one that an expression measures or tests keeps what it gives there.
StatementColumns columns_of_markers(std::string_view text);

// Whether a statement may create, change or drop tables: any but one that reads or writes rows (SELECT, INSERT, UPDATE,
// DELETE, WITH, MERGE, COPY, REPLACE INTO).
bool may_change_tables(std::string_view text);
// Whether a statement whose result is rows does nothing but read them: a SELECT, WITH, VALUES, SHOW, EXPLAIN or PRAGMA
// that holds no part that writes. INSERT ... RETURNING and a procedure's call may have written the rows they give, and
// so may a query that calls a function other than the standard ones where `functions_may_write` (a source whose SQL can
// define functions).
bool only_reads_rows(std::string_view text, bool functions_may_write);

// A table's columns with their SQL types, in their order.
using TableColumns = std::vector<std::pair<std::string, SQLSMALLINT>>;

// What a connection has learnt of the columns of the tables that its statements write.
class ColumnCatalog {
public:
    // The SQL type of each marker's column (SQL_UNKNOWN_TYPE where none is known), the columns of the table asked of
    // the source once until forget(). Nothing is asked when no marker writes a column.
    std::vector<SQLSMALLINT> marker_column_types(const ConnectionHandle& connection, const StatementColumns& columns);

    // A source without schemas (SQLite) describes statements by the tables as the connection last read them, which
    // the changes of other programs reach only once the connection reads its catalog again. That is done once each
    // generation, before the source describes anything at it.
    void catch_up(const ConnectionHandle& connection);

    // For when the tables may have changed.
    void forget();
    // Grows at each forget(): what was learnt of the tables at another generation may no longer hold.
    std::uint64_t generation() const { return generation_; }
    // How many times the source was asked.
    int questions() const { return questions_; }

private:
    const TableColumns& columns_of(const ConnectionHandle& connection, const StatementColumns& statement);
    bool has_schemas(const ConnectionHandle& connection);

    // By the connection handle, the schema and the table as the statement names it.
    std::map<std::tuple<SQLHANDLE, std::string, std::string>, TableColumns> tables_;
    std::optional<bool> has_schemas_;
    std::set<SQLHANDLE> caught_up_;
    std::uint64_t generation_ = 0;
    int questions_ = 0;
};

}  // namespace kov::odbc
