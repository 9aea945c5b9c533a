#include "dm/odbc/data_source.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "dm/odbc/environment.h"
#include "runtime/text.h"

namespace kov::odbc {
namespace {

// SQLite's own code for a wait for another connection's lock that its busy timeout ended.
constexpr SQLINTEGER sqlite_busy = 5;

// The values that one statement binds at most. SQLite's are as many as it was built to bind: by default 32,766 from its
// version 3.32 on and 999 before, any number where its builder chose; it refuses to prepare a statement of more
// markers, and is asked so (most_bound_values), up to the most that a question of the rows of a form asks for, as a
// form holds at most 32,766 occurrences. PostgreSQL's driver prepares a statement on the server and has the server
// describe its parameters before it runs it, by SQLDescribeParam or by SQLExecute alike: the server answers in one
// message of 6 bytes and 4 for each parameter, and the client library takes that message no longer than 30,000 bytes;
// past it the library drops the connection ("lost synchronization with server"). Run directly the driver takes 32,767,
// and past that its count of them wraps: it refuses 32,768, and writes past its memory beyond. The server itself would
// take 65,535.
constexpr std::size_t sqlite_bound_values = 32766;
constexpr std::size_t postgres_bound_values = 7498;  // (30,000 - 6) / 4

// The schema of the first table of the name on the search path: the one that the name alone reaches.
constexpr const char* postgres_schema_reached =
    "select n.nspname from pg_catalog.pg_class c join pg_catalog.pg_namespace n on n.oid = c.relnamespace "
    "where c.relname = ? and pg_catalog.pg_table_is_visible(c.oid)";

// The columns of a table and their defaults, as its definition wrote them.
constexpr const char* sqlite_written_defaults = "select name, dflt_value from pragma_table_info(?, ?)";

// Whether the connection enforces the foreign keys of its tables: 1 or 0.
constexpr const char* sqlite_keys_enforced = "pragma foreign_keys";
// The same where a key's triggers may be switched off (disabled, or firing only in another replication role than the
// session's): 0 where one of them would not fire on this connection.
constexpr const char* postgres_keys_enforced =
    "select case when exists (select 1 from pg_catalog.pg_trigger t join pg_catalog.pg_constraint c on c.oid = "
    "t.tgconstraint where c.contype = 'f' and t.tgenabled <> 'A' and t.tgenabled <> case when "
    "current_setting('session_replication_role') = 'replica' then 'R' else 'O' end) then 0 else 1 end";

std::string postgres_lock_wait_bound(std::chrono::milliseconds longest) {
    const std::string bound = std::to_string(longest.count());
    return "select set_config('lock_timeout', '" + bound + "', true) from pg_settings where name = 'lock_timeout' " +
           "and (setting::bigint = 0 or setting::bigint > " + bound + ")";
}

SQLRETURN get_text(const ConnectionHandle& handle, SQLUSMALLINT what, std::string& text) {
    char buffer[256] = "";
    const SQLRETURN code = SQLGetInfo(handle, what, buffer, sizeof buffer - 1, nullptr);
    text = buffer;
    return code;
}

std::vector<SQLSMALLINT> substitutes_for(SQLSMALLINT type) {
    if (family_of(type) == TypeFamily::date_time) return {SQL_TYPE_TIMESTAMP};
    switch (type) {
        case SQL_NUMERIC:
        case SQL_DECIMAL: return {SQL_FLOAT, SQL_DOUBLE};
        case SQL_SMALLINT:
        case SQL_TINYINT:
        case SQL_INTEGER: return {SQL_INTEGER, SQL_FLOAT, SQL_DOUBLE, SQL_DECIMAL, SQL_NUMERIC};
        case SQL_FLOAT:
        case SQL_DOUBLE: return {SQL_FLOAT, SQL_DOUBLE, SQL_DECIMAL, SQL_NUMERIC};
        case SQL_BINARY: return {SQL_VARBINARY};
        default: return {};
    }
}

constexpr std::pair<SQLSMALLINT, SQLUINTEGER> conversion_bits[] = {
    {SQL_BIT, SQL_CVT_BIT},           {SQL_TINYINT, SQL_CVT_TINYINT},
    {SQL_SMALLINT, SQL_CVT_SMALLINT}, {SQL_INTEGER, SQL_CVT_INTEGER},
    {SQL_BIGINT, SQL_CVT_BIGINT},     {SQL_NUMERIC, SQL_CVT_NUMERIC},
    {SQL_DECIMAL, SQL_CVT_DECIMAL},   {SQL_REAL, SQL_CVT_REAL},
    {SQL_FLOAT, SQL_CVT_FLOAT},       {SQL_DOUBLE, SQL_CVT_DOUBLE},
    {SQL_TYPE_DATE, SQL_CVT_DATE},    {SQL_TYPE_TIME, SQL_CVT_TIME},
    {time2_type, SQL_CVT_TIME},       {SQL_TYPE_TIMESTAMP, SQL_CVT_TIMESTAMP},
};

std::vector<SQLSMALLINT> read_types(const ConnectionHandle& handle) {
    constexpr SQLUSMALLINT data_type_column = 2;
    std::vector<SQLSMALLINT> types;
    StatementHandle list;
    if (!succeeded(list.allocate(handle)) || !succeeded(SQLGetTypeInfo(list, SQL_ALL_TYPES))) return types;
    while (succeeded(SQLFetch(list))) {
        char number[17] = "";
        SQLLEN length = 0;
        if (succeeded(SQLGetData(list, data_type_column, SQL_C_CHAR, number, sizeof number, &length)))
            types.push_back(modern_type(leading_integer(number)));
    }
    return types;
}

bool can_fetch_arrays(const ConnectionHandle& handle) {
    StatementHandle probe;
    return has_function(handle, SQL_API_SQLEXTENDEDFETCH) && succeeded(probe.allocate(handle)) &&
           succeeded(SQLSetStmtAttr(probe, SQL_BIND_TYPE, sql_number(SQL_BIND_BY_COLUMN), 0));
}

int read_limits(const ConnectionHandle& handle, DataSource& source, connection_rec& connection) {
    SQLUSMALLINT name_limit = 0, active_statements = 0, identifier_case = 0;
    std::string user;
    if (handle.check(get_info(handle, SQL_MAX_TABLE_NAME_LEN, name_limit)) ||
        handle.check(get_info(handle, SQL_CONVERT_CHAR, source.text_conversions)) ||
        handle.check(get_text(handle, SQL_USER_NAME, user)) ||
        handle.check(get_info(handle, SQL_MAX_CONCURRENT_ACTIVITIES, active_statements)) ||
        handle.check(get_info(handle, SQL_IDENTIFIER_CASE, identifier_case))) {
        return DM_DRIVER_FAILED;
    }
    connection.bind_name_limit = name_limit;
    if (std::ranges::all_of(user, [](char c) { return c >= ' ' && c <= '~'; })) source.user_name = user;
    source.has_one_active_statement = active_statements == 1;
    source.identifier_case = identifier_case;
    if (connection.engine->case_handling == DM_DEFAULT_CASE) {
        const bool as_given = identifier_case == SQL_IC_LOWER || identifier_case == SQL_IC_SENSITIVE;
        connection.case_handling = as_given ? DM_PRESERVE_CASE : DM_FORCE_TO_LOWER_CASE;
    }
    return 0;
}

int read_outer_joins(const ConnectionHandle& handle, connection_rec& connection) {
    SQLUINTEGER joins = 0;
    if (!succeeded(get_info(handle, SQL_OJ_CAPABILITIES, joins))) {
        std::string letter;
        if (const int error = handle.check(get_text(handle, SQL_OUTER_JOINS, letter))) return error;
        joins = letter.find_first_of("FPYfpy") == 0 ? SQL_OJ_LEFT : 0;
    }
    if (joins & SQL_OJ_LEFT) connection.flags |= DM_CONNECTION_LEFT_JOINS;
    if (joins & SQL_OJ_RIGHT) connection.flags |= DM_CONNECTION_RIGHT_JOINS;
    if (joins & SQL_OJ_FULL) connection.flags |= DM_CONNECTION_FULL_JOINS;
    return 0;
}

void adapt_to_dbms(std::string_view name, DataSource& source, connection_rec& connection) {
    if (name.starts_with("Oracle")) {
        connection.flags |= DM_CONNECTION_BLANK_FOR_EMPTY;
        source.dialect = {.force_date_convert = 1, .force_char_binding = 1};
    } else if (name.starts_with("Informix")) {
        source.dialect = {.force_char_binding = 1, .complete_date_literals = true};
    } else if (name.starts_with("Microsoft SQL Server")) {
        source.dialect = {.long_date_bind = 1, .count_decimal_digits = 1, .concurrency = SQL_CONCUR_VALUES};
        source.has_one_active_statement = false;
    } else if (name.starts_with("ACCESS")) {
        source.dialect = {.no_null_bind_parameter = 1};
    } else if (name.starts_with("DB2")) {
        source.dialect = {.bind_set_scale = 1};
        source.text_conversions &= ~static_cast<SQLUINTEGER>(SQL_CVT_DOUBLE);
    } else if (name.starts_with("SQLite")) {
        source.keeps_refused_transactions = true;
        source.lock_wait_passed_code = sqlite_busy;
        source.functions_may_write = false;
        source.commit_waits_for_readers = true;
        source.written_defaults = sqlite_written_defaults;
        source.keys_enforced = sqlite_keys_enforced;
        source.bound_values_to_learn = true;
    } else if (name.starts_with("PostgreSQL")) {
        source.bounds_waits_only_at_runs = true;
        source.lock_wait_bound = postgres_lock_wait_bound;
        source.schema_reached = postgres_schema_reached;
        source.keys_enforced = postgres_keys_enforced;
        source.most_bound_values = postgres_bound_values;
        source.most_markers = postgres_bound_values;
    }
}

}  // namespace

SQLSMALLINT DataSource::nearest_type(SQLSMALLINT type) const {
    std::vector<SQLSMALLINT> choices = substitutes_for(type);
    choices.insert(choices.begin(), type);
    const auto found = std::ranges::find_first_of(choices, types);
    return found == choices.end() ? SQLSMALLINT{SQL_CHAR} : *found;
}

bool DataSource::converts_text_to(SQLSMALLINT type) const {
    return std::ranges::any_of(conversion_bits,
                               [&](const auto& row) { return row.first == type && (text_conversions & row.second); });
}

// Whether the source prepares a statement of that many markers.
bool prepares_markers(const ConnectionHandle& handle, std::size_t markers) {
    std::string text = "select 1 where 1 in (?";
    text.reserve(text.size() + 2 * markers);
    for (std::size_t n = 1; n < markers; ++n) text += ",?";
    text += ")";
    StatementHandle statement;
    return succeeded(statement.allocate(handle)) && succeeded(SQLPrepare(statement, sql_text(text), SQL_NTS));
}

std::size_t most_bound_values(const ConnectionHandle& handle, DataSource& source) {
    if (!source.bound_values_to_learn) return source.most_bound_values;
    // Nothing is learned from a source that prepares not even one: it is asked again next time.
    if (!prepares_markers(handle, 1)) return source.most_bound_values;
    source.bound_values_to_learn = false;
    // The most that prepares, trying the most that is asked for first, as most builds bind as many.
    std::size_t prepared = 1, refused = sqlite_bound_values + 1;
    for (std::size_t trying = sqlite_bound_values; refused - prepared > 1; trying = prepared + (refused - prepared) / 2)
        (prepares_markers(handle, trying) ? prepared : refused) = trying;
    return source.most_bound_values = prepared;
}

bool has_function(const ConnectionHandle& handle, SQLUSMALLINT function) {
    SQLUSMALLINT supported = SQL_FALSE;
    return succeeded(SQLGetFunctions(handle, function, &supported)) && supported;
}

int read_data_source(const ConnectionHandle& handle, DataSource& source, connection_rec& connection) {
    source.types = read_types(handle);
    source.has_extended_fetch = can_fetch_arrays(handle);
    // A driver that cannot tell this is not asked for more.
    if (!succeeded(get_info(handle, SQL_ODBC_API_CONFORMANCE, source.api_conformance))) return 0;

    std::string name, version;
    if (read_limits(handle, source, connection) || read_outer_joins(handle, connection) ||
        handle.check(get_text(handle, SQL_DBMS_NAME, name))) {
        return DM_DRIVER_FAILED;
    }
    adapt_to_dbms(name, source, connection);

    SQLULEN autocommit = 0;
    source.has_autocommit = SQLGetConnectAttr(handle, SQL_ATTR_AUTOCOMMIT, &autocommit, 0, nullptr) == SQL_SUCCESS;
    source.is_version_3_80 = environment().is_version_3_80 &&
                             succeeded(get_text(handle, SQL_DRIVER_ODBC_VER, version)) && version >= "03.80";
    return 0;
}

}  // namespace kov::odbc
