// What a data source can do, and how its DBMS wants to be treated.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <vector>

#include <kov/dm_driver.h>

#include "dm/odbc/api.h"

namespace kov::odbc {

inline constexpr std::size_t fewest_bound_values = 999;

// The connection options, which start as the DBMS needs them.
struct Dialect {
    int force_date_convert = 0;
    int long_date_bind = 0;
    int force_char_binding = 0;
    int count_decimal_digits = 0;
    int no_null_bind_parameter = 0;  // only kept, for the transaction model
    int bind_set_scale = 0;
    int concurrency = 0;  // 0 leaves the driver's own
    bool complete_date_literals = false;
};

struct DataSource {
    // The type itself, or the nearest that the source has.
    SQLSMALLINT nearest_type(SQLSMALLINT type) const;
    bool converts_text_to(SQLSMALLINT type) const;

    std::vector<SQLSMALLINT> types;
    SQLUINTEGER text_conversions = 0;
    SQLUSMALLINT api_conformance = 0;
    std::optional<std::string> user_name;
    bool has_one_active_statement = false;
    bool has_extended_fetch = false;
    bool has_autocommit = false;
    // How it keeps a name written without quotes (SQL_IC_UPPER, SQL_IC_LOWER, ...): so its catalog names it.
    SQLUSMALLINT identifier_case = SQL_IC_MIXED;
    bool is_version_3_80 = false;
    // A commit that it refuses leaves the transaction standing, for the next commit or rollback to end: SQLite's
    // (refused while another connection reads) does, where a commit that succeeds afterwards commits it, and SQLite
    // refuses that commit too where the refusal undid the transaction after all. Other sources may have undone it
    // (PostgreSQL always has), and a commit that succeeds afterwards may commit nothing.
    bool keeps_refused_transactions = false;
    // The native error by which it tells that its own bound on a wait for a lock has passed, where no SQLSTATE tells
    // it (SQLite's "database is locked").
    std::optional<SQLINTEGER> lock_wait_passed_code;
    // Its SQL can call functions that write (SQLite's functions are a program's own, and its SQL defines none).
    bool functions_may_write = true;
    // Its driver sends a query time-out only with a statement's run, and the fetches that follow wait under the one
    // that the connection's last run sent (PostgreSQL's, which may read the rows only as they are fetched).
    bool bounds_waits_only_at_runs = false;
    // A commit waits until the other connections that read the database end their transactions (SQLite's takes its
    // lock for writing only as it commits); elsewhere a writer holds its locks from the write on.
    bool commit_waits_for_readers = false;
    // The text of a statement that bounds how long the rest of the transaction waits for a lock, where no shorter bound
    // holds, and answers a row where it did (PostgreSQL's lock timeout); none where the source has no such bound.
    std::string (*lock_wait_bound)(std::chrono::milliseconds longest) = nullptr;
    // A query that names the schema of the table that a name without one reaches, given the name as its parameter,
    // where the catalog functions look for such a name in the current schema alone and the source's SQL finds it
    // further on (PostgreSQL's search path); null where they find it as the SQL does.
    const char* schema_reached = nullptr;
    // A query that lists the columns of a table, given its name and its schema (NULL for none) as its parameters, each
    // by its name and its default as the source's SQL writes it, where the catalog functions give a default otherwise
    // (SQLite's driver leaves out a text's quotes, which no longer tells it from an expression or from NULL); null
    // where they give it so.
    const char* written_defaults = nullptr;
    // A query that answers one row whose first column is 0 where the connection does not enforce the foreign keys that
    // the catalog describes (SQLite's, which enforces them only once a connection turns them on; PostgreSQL's, where a
    // key's triggers are switched off); null where the source enforces those it describes.
    const char* keys_enforced = nullptr;
    // The most values that one statement binds (most_bound_values): the fewest of the sources', SQLite's before its
    // version 3.32, where the source is not known to bind more.
    std::size_t most_bound_values = fewest_bound_values;
    // Whether most_bound_values is still to be learned from the source, which refuses to prepare a statement of more
    // markers (SQLite's).
    bool bound_values_to_learn = false;
    // The most markers that one statement may hold, where a statement of more would cost the connection or the program
    // rather than be refused by the source (PostgreSQL's driver); none where the source refuses such a statement
    // itself. A statement of more is refused before it is sent.
    std::optional<std::size_t> most_markers;
    Dialect dialect;
};

// Asks a connected handle, and sets the connection's flags, case handling and name limit. 0 or DM_DRIVER_FAILED.
int read_data_source(const ConnectionHandle& handle, DataSource& source, connection_rec& connection);

// The most values that one statement of the connection binds. Where the source tells it only by refusing to prepare a
// statement of more markers, it is learned the first time it is asked, by preparing statements of a handle of its own
// (at most seventeen, of up to 32,766 markers); a source that prepares none is asked again the next time.
std::size_t most_bound_values(const ConnectionHandle& handle, DataSource& source);

bool has_function(const ConnectionHandle& handle, SQLUSMALLINT function);

template <typename Number>
SQLRETURN get_info(const ConnectionHandle& handle, SQLUSMALLINT what, Number& number) {
    return SQLGetInfo(handle, what, &number, sizeof number, nullptr);
}

}  // namespace kov::odbc
