// What a data source describes of the foreign keys of its tables: what becomes of the rows that name a row when that
// row is deleted or its key changes, and the defaults that a key may give them.
#include <algorithm>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "dm/engine.h"
#include "dm/odbc/column_default.h"
#include "dm/odbc/connection.h"
#include "dm/odbc/driver.h"
#include "dm/tokens.h"
#include "runtime/text.h"

namespace kov {
namespace {

using namespace odbc;

// The columns of a row of SQLForeignKeys that are read here.
constexpr SQLUSMALLINT referred_schema_column = 2, referred_table_column = 3, referred_column_column = 4,
                       column_name_column = 8, position_column = 9, update_rule_column = 10, delete_rule_column = 11,
                       key_name_column = 12;

struct DescribedKey {
    std::string referred_schema;  // empty where the source names none
    std::string referred_table;
    std::string name;                       // empty where the source names none
    std::vector<ForeignKeyColumn> columns;  // in the key's order
    SQLSMALLINT update_rule = SQL_NO_ACTION;
    SQLSMALLINT delete_rule = SQL_NO_ACTION;
};

SQLSMALLINT catalog_number(const StatementHandle& statement, SQLUSMALLINT column) {
    SQLSMALLINT number = -1;
    SQLLEN length = 0;
    if (!succeeded(SQLGetData(statement, column, SQL_C_SSHORT, &number, sizeof number, &length)) ||
        length == SQL_NULL_DATA)
        return -1;
    return number;
}

// A name of a table or a schema as the catalog names it: without its quotes (a quote doubled inside them stands for
// one), and, written without them, in the case in which the source keeps such names (PostgreSQL's in lower case).
std::string catalog_name(std::string_view name, SQLUSMALLINT identifier_case) {
    const char quote = name.empty() ? '\0' : dm_closing_quote(name.front());
    if (quote != '\0' && name.size() >= 2 && name.back() == quote) {
        std::string unquoted;
        for (std::size_t i = 1; i + 1 < name.size(); ++i) {
            unquoted += name[i];
            if (name[i] == quote && name[i + 1] == quote) ++i;
        }
        return unquoted;
    }
    if (identifier_case == SQL_IC_UPPER) return to_upper(name);
    if (identifier_case == SQL_IC_LOWER) return to_lower(name);
    return std::string(name);
}

// A table's schema, which is passed apart (empty where it names none), and its name, as the catalog names them.
std::pair<std::string, std::string> schema_and_name(std::string_view table, SQLUSMALLINT identifier_case) {
    std::string_view schema;
    if (const std::size_t dot = dm_last_qualifying_dot(table); dot != std::string_view::npos) {
        schema = table.substr(0, dot);
        table.remove_prefix(dot + 1);
    }
    return {catalog_name(schema, identifier_case), catalog_name(table, identifier_case)};
}

// One row of SQLForeignKeys: a column of a key.
struct CatalogRow {
    DescribedKey key;  // without its columns
    ForeignKeyColumn column;
    int place = 1;  // in the key, from 1
};

// The table that a key refers to, by its schema and name.
using ReferredTable = std::pair<std::string, std::string>;
ReferredTable referred_by(const DescribedKey& key) { return {key.referred_schema, key.referred_table}; }

// The keys that the rows describe. A source lists the columns by the table they refer to, and then key by key or, as
// the standard orders them, by their place in the key, so that the columns of two keys to one table may come mixed: a
// key is found by its name and that table. A key without a name is taken to be listed whole, from its first column on
// (SQLite names none of its keys, and lists them so).
std::vector<DescribedKey> keys_described(std::span<const CatalogRow> rows) {
    std::vector<DescribedKey> keys;
    std::map<std::pair<ReferredTable, std::string>, std::size_t> found;  // each key's index, by table and name
    for (const CatalogRow& row : rows) {
        const ReferredTable table = referred_by(row.key);
        const auto [at, added] = found.try_emplace({table, row.key.name}, keys.size());
        if (added || (row.key.name.empty() && row.place <= 1)) {
            at->second = keys.size();
            keys.push_back(row.key);
        }
        keys[at->second].columns.push_back(row.column);
    }
    return keys;
}

// The schema of the table that a name without one reaches, where the source tells it apart from the current schema
// (schema_reached); empty where it does not, or where it names none.
std::string schema_reached_by(const odbc_conn_rec& data, const std::string& name) {
    StatementHandle statement;
    if (!data.source.schema_reached || !succeeded(statement.allocate(data.handle))) return {};
    SQLLEN length = SQL_NTS;
    if (!succeeded(SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, longest_catalog_name, 0,
                                    sql_text(name), 0, &length)) ||
        !succeeded(SQLExecDirect(statement, sql_text(data.source.schema_reached), SQL_NTS)) ||
        !succeeded(SQLFetch(statement))) {
        return {};
    }
    return catalog_text(statement, 1);
}

// The foreign keys of the table, each with the columns it names in order; none where the source answers nothing.
std::vector<DescribedKey> keys_of(const odbc_conn_rec& data, std::string_view table) {
    StatementHandle statement;
    const ConnectionHandle& connection = data.handle;
    auto [schema, name] = schema_and_name(table, data.source.identifier_case);
    if (schema.empty()) schema = schema_reached_by(data, name);
    if (!succeeded(statement.allocate(connection))) return {};
    const SQLSMALLINT schema_length = schema.empty() ? 0 : SQLSMALLINT{SQL_NTS};
    if (!succeeded(SQLForeignKeys(statement, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, 0,
                                  schema.empty() ? nullptr : sql_text(schema), schema_length, sql_text(name), SQL_NTS)))
        return {};
    std::vector<CatalogRow> rows;
    while (succeeded(SQLFetch(statement))) {
        rows.push_back(
            {.key = {.referred_schema = catalog_text(statement, referred_schema_column),
                     .referred_table = catalog_text(statement, referred_table_column),
                     .name = catalog_text(statement, key_name_column),
                     .update_rule = catalog_number(statement, update_rule_column),
                     .delete_rule = catalog_number(statement, delete_rule_column)},
             .column = {catalog_text(statement, column_name_column), catalog_text(statement, referred_column_column)},
             .place = catalog_number(statement, position_column)});
    }
    return keys_described(rows);
}

// Whether two names of tables, schemas or columns, as the catalog gives them, are one: exactly where the source folds
// the names it is not given quoted, so that those it keeps apart by their case are quoted (PostgreSQL's), else without
// regard to case. A source that says it keeps the case of names may still match them without it: SQLite does, and
// names a key's table as the key was written.
bool same_catalog_name(std::string_view one, std::string_view other, SQLUSMALLINT identifier_case) {
    const bool folds = identifier_case == SQL_IC_UPPER || identifier_case == SQL_IC_LOWER;
    return folds ? one == other : equals_caseless(one, other);
}

// Whether a key names the columns wanted, in any order, each written as a statement writes it (quoted or not).
bool same_columns(const std::vector<ForeignKeyColumn>& described, std::span<const ForeignKeyColumn> wanted,
                  SQLUSMALLINT identifier_case) {
    if (described.size() != wanted.size()) return false;
    const auto names = [&](std::string_view catalogued, std::string_view written) {
        return same_catalog_name(catalogued, catalog_name(written, identifier_case), identifier_case);
    };
    return std::ranges::all_of(wanted, [&](const ForeignKeyColumn& column) {
        return std::ranges::any_of(described, [&](const ForeignKeyColumn& one) {
            return names(one.column, column.column) &&
                   (column.referred.empty() || names(one.referred, column.referred));
        });
    });
}

KeyRule rule_of(SQLSMALLINT rule) {
    switch (rule) {
        case SQL_CASCADE: return KeyRule::cascade;
        case SQL_SET_NULL: return KeyRule::set_null;
        case SQL_SET_DEFAULT: return KeyRule::set_default;
        default: return KeyRule::none;
    }
}

// The columns of a row of SQLColumns that are read here.
constexpr SQLUSMALLINT columns_table_column = 3, columns_name_column = 4, columns_type_column = 5,
                       columns_default_column = 13;

// The default of the table's column as the source's own query for them writes it (written_defaults): nothing where it
// has none, or the query failed.
std::optional<std::string> written_default(const odbc_conn_rec& data, const std::string& schema,
                                           const std::string& table, const std::string& column) {
    StatementHandle statement;
    if (!succeeded(statement.allocate(data.handle))) return std::nullopt;
    SQLLEN table_length = SQL_NTS, schema_length = schema.empty() ? SQL_NULL_DATA : SQL_NTS;
    if (!succeeded(SQLBindParameter(statement, 1, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, longest_catalog_name, 0,
                                    sql_text(table), 0, &table_length)) ||
        !succeeded(SQLBindParameter(statement, 2, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, longest_catalog_name, 0,
                                    sql_text(schema), 0, &schema_length)) ||
        !succeeded(SQLExecDirect(statement, sql_text(data.source.written_defaults), SQL_NTS))) {
        return std::nullopt;
    }
    while (succeeded(SQLFetch(statement))) {
        if (same_catalog_name(catalog_text(statement, 1), column, data.source.identifier_case))
            return catalog_text(statement, 2);
    }
    return std::nullopt;
}

}  // namespace

KeyRule dm_odb_key_rule(ReferredRowChange change, std::string_view table, std::string_view referred,
                        std::span<const ForeignKeyColumn> columns) {
    const odbc_conn_rec* const data = current_own_data();
    if (!data || columns.empty()) return KeyRule::none;
    const SQLUSMALLINT identifier_case = data->source.identifier_case;
    auto [referred_schema, referred_name] = schema_and_name(referred, identifier_case);
    // A name without its schema is the table it reaches, not one of its name in a schema further on.
    if (referred_schema.empty()) referred_schema = schema_reached_by(*data, referred_name);
    for (const DescribedKey& key : keys_of(*data, table)) {
        const KeyRule rule = rule_of(change == ReferredRowChange::deleted ? key.delete_rule : key.update_rule);
        // A source may name no schema (SQLite names none).
        const bool same_schema = referred_schema.empty() || key.referred_schema.empty() ||
                                 same_catalog_name(key.referred_schema, referred_schema, identifier_case);
        if (rule != KeyRule::none && same_schema &&
            same_catalog_name(key.referred_table, referred_name, identifier_case) &&
            same_columns(key.columns, columns, identifier_case)) {
            return rule;
        }
    }
    return KeyRule::none;
}

std::optional<bool> dm_odb_keys_enforced() {
    const odbc_conn_rec* const data = current_own_data();
    if (!data || !data->source.keys_enforced) return std::nullopt;
    StatementHandle statement;
    if (!succeeded(statement.allocate(data->handle)) ||
        !succeeded(SQLExecDirect(statement, sql_text(data->source.keys_enforced), SQL_NTS)) ||
        !succeeded(SQLFetch(statement))) {
        return std::nullopt;
    }
    const SQLSMALLINT enforced = catalog_number(statement, 1);
    if (enforced < 0) return std::nullopt;
    return enforced != 0;
}

namespace {

// Reads the row of SQLColumns that describes the column of `table` with `read`; nothing where the source describes no
// such column.
template <typename Read>
auto read_column_row(const odbc_conn_rec& data, std::string_view table, std::string_view column, const Read& read)
    -> decltype(read(std::declval<const StatementHandle&>())) {
    const SQLUSMALLINT identifier_case = data.source.identifier_case;
    auto [schema, name] = schema_and_name(table, identifier_case);
    if (schema.empty()) schema = schema_reached_by(data, name);
    const std::string wanted = catalog_name(column, identifier_case);
    StatementHandle statement;
    const SQLSMALLINT schema_length = schema.empty() ? 0 : SQLSMALLINT{SQL_NTS};
    if (!succeeded(statement.allocate(data.handle)) ||
        !succeeded(SQLColumns(statement, nullptr, 0, schema.empty() ? nullptr : sql_text(schema), schema_length,
                              sql_text(name), SQL_NTS, sql_text(wanted), SQL_NTS))) {
        return std::nullopt;
    }
    // Names are patterns to the catalog, in which "_" stands for any character: rows of other columns are left out.
    while (succeeded(SQLFetch(statement))) {
        if (same_catalog_name(catalog_text(statement, columns_table_column), name, identifier_case) &&
            same_catalog_name(catalog_text(statement, columns_name_column), wanted, identifier_case)) {
            return read(statement);
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> dm_odb_column_default(std::string_view table, std::string_view column) {
    const odbc_conn_rec* const data = current_own_data();
    if (!data) return std::nullopt;
    if (data->source.written_defaults) {
        const SQLUSMALLINT identifier_case = data->source.identifier_case;
        auto [schema, name] = schema_and_name(table, identifier_case);
        if (schema.empty()) schema = schema_reached_by(*data, name);
        const std::optional<std::string> written =
            written_default(*data, schema, name, catalog_name(column, identifier_case));
        return written ? plain_default(*written) : std::nullopt;
    }
    return read_column_row(*data, table, column, [](const StatementHandle& statement) {
        return plain_default(catalog_text(statement, columns_default_column));
    });
}

std::optional<short> dm_odb_column_type(std::string_view table, std::string_view column) {
    const odbc_conn_rec* const data = current_own_data();
    if (!data) return std::nullopt;
    return read_column_row(*data, table, column, [](const StatementHandle& statement) -> std::optional<short> {
        const SQLSMALLINT type = catalog_number(statement, columns_type_column);
        return type < 0 ? std::nullopt : std::optional<short>(type);
    });
}

}  // namespace kov
