// The columns that a statement's markers write, as far as its text shows them, and those columns' types. A data source
// that describes every parameter as a text (SQLite does) tells no other way whether an empty text is meant for a text
// column or stands for no number.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "dm/odbc/api.h"

namespace kov::odbc {

// The column of the table that a marker's value is written into.
struct MarkerColumn {
    bool is_known() const { return !column.empty() || position > 0; }

    std::string schema;  // as the statement qualifies the table, or empty
    std::string table;
    std::string column;   // by name,
    size_t position = 0;  // or, when an INSERT names no columns, as the table's n-th (from 1)
};

struct StatementColumns {
    std::string schema;                 // of the table, where the statement names one
    std::string table;                  // the one written, or empty
    std::vector<MarkerColumn> markers;  // one for each "?" outside quotes and comments, in order
};

// Reads "INSERT INTO t [(c, ...)] VALUES (?, ...)" and "UPDATE t SET c = ?, ...": a value that is a marker alone is
// written into its column. A marker that is compared, or is part of an expression, writes no column: an empty text
// compared with a number column still finds the rows that hold that text.
StatementColumns columns_of_markers(std::string_view text);

// The SQL type of each marker's column (SQL_UNKNOWN_TYPE where none is known), the columns of the table asked of the
// source once. Nothing is asked when no marker writes a column.
std::vector<SQLSMALLINT> marker_column_types(const ConnectionHandle& connection, const StatementColumns& columns);

}  // namespace kov::odbc
