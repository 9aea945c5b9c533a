// The driver of ODBC data sources.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <kov/dm_driver.h>

namespace kov {

inline constexpr const char* odbc_engine_name = "odbc";

int odb_support(int operation);

// 1 when the current connection is an ODBC one whose cursors outlive both commit and rollback.
int dm_odb_preserves_cursor();

// Whether the current connection is an ODBC one that commits each statement as it runs because autocommit is on (and
// no transaction is open), where it could hold a transaction.
bool dm_odb_autocommits();

// Whether the current connection is an ODBC one that commits each statement as it runs: autocommit is on and no
// transaction is open, or the data source cannot hold one.
bool dm_odb_commits_each_statement();

// Whether the current connection is an ODBC one inside a transaction that BEGIN opened.
bool dm_odb_in_transaction();

// Whether the connection is an ODBC one whose last commit was refused, its transaction standing: the next commit or
// rollback ends what it holds. Where the source may have undone it, this answers false.
bool dm_odb_refused_commit_stands(const connection_rec* connection);

// Whether the connection is an ODBC one whose last end of its transaction was a commit that failed after it had
// committed what the cursor named so (or the default cursor, for "default_cursor") changed: where the source allows
// one active statement, each cursor has a connection of its own, and those end one after another.
bool dm_odb_committed_before_refusal(const connection_rec* connection, std::string_view cursor);

// Whether the connection is an ODBC one whose cursors each have a connection of their own: its source allows one active
// statement.
bool dm_odb_cursors_have_connections(const connection_rec* connection);

// The most values that one statement of the current connection binds, where it is an ODBC one whose source is known to
// bind that many (SQLite's as it was built, learned from it up to 32,766; PostgreSQL's); else the fewest of the
// sources', 999.
std::size_t dm_odb_most_bound_values();

// What becomes of a row that other rows name by a foreign key: it is deleted, or its key changes.
enum class ReferredRowChange : bool { deleted, key_changed };
// A column of a foreign key, and the column of the table it refers to that it names (empty: whichever).
struct ForeignKeyColumn {
    std::string column;
    std::string referred;
};
// What the rule of a foreign key of `table` on exactly these columns, referring to `referred`, that the current
// connection's data source describes does to the rows that name a row in the change: nothing (the source describes no
// such key, or the connection is no ODBC one), or it deletes them with the row or gives them its new key (cascade),
// makes them name none (set null), or gives them the column's default (set default). A description is no promise: a
// source may describe a rule that it does not enforce.
enum class KeyRule : std::uint8_t { none, cascade, set_null, set_default };
KeyRule dm_odb_key_rule(ReferredRowChange change, std::string_view table, std::string_view referred,
                        std::span<const ForeignKeyColumn> columns);
// Whether the current connection enforces the foreign keys that its data source describes: false where it says that
// it does not (SQLite's, until the connection turns them on; PostgreSQL's, where a key's triggers are switched off);
// true where it says it does; nothing where it could not tell: asked, it gave no answer, or the source is one that
// nothing asks (any other, where a key may be switched off while its catalog still describes it), or the connection
// is no ODBC one.
std::optional<bool> dm_odb_keys_enforced();
// The value that the current connection's data source gives a column of `table` where a row is given the column's
// default (a foreign key's set default), as its catalog describes the default: a number, or a text, as written in a
// statement without its quotes; empty for NULL, also where the column has no default. Nothing where the source
// describes no such column, or the connection is no ODBC one, or the default is no plain value (an expression, what a
// function gives), which is not known before it is given.
std::optional<std::string> dm_odb_column_default(std::string_view table, std::string_view column);
// The SQL type (SQL_INTEGER ...) of a column of `table` as the current connection's data source describes it in its
// catalog; nothing where it describes no such column, or the connection is no ODBC one.
std::optional<short> dm_odb_column_type(std::string_view table, std::string_view column);

}  // namespace kov
