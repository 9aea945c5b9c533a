#include "dm/odbc/catalog.h"

#include "dm/tokens.h"
#include "runtime/text.h"

namespace kov::odbc {

struct CatalogFunction {
    const char* name;
    SQLUSMALLINT id;
    int argument_count;
};

namespace {

constexpr std::string_view catalog_keyword = "CATALOG_FUNCTION ";

constexpr CatalogFunction catalog_functions[] = {
    {"SQLCOLUMNPRIVILEGES", SQL_API_SQLCOLUMNPRIVILEGES, 4},
    {"SQLCOLUMNS", SQL_API_SQLCOLUMNS, 4},
    {"SQLFOREIGNKEYS", SQL_API_SQLFOREIGNKEYS, 6},
    {"SQLGETTYPEINFO", SQL_API_SQLGETTYPEINFO, 1},
    {"SQLPRIMARYKEYS", SQL_API_SQLPRIMARYKEYS, 3},
    {"SQLPROCEDURECOLUMNS", SQL_API_SQLPROCEDURECOLUMNS, 4},
    {"SQLPROCEDURES", SQL_API_SQLPROCEDURES, 3},
    {"SQLSPECIALCOLUMNS", SQL_API_SQLSPECIALCOLUMNS, 6},
    {"SQLSTATISTICS", SQL_API_SQLSTATISTICS, 5},
    {"SQLTABLEPRIVILEGES", SQL_API_SQLTABLEPRIVILEGES, 3},
    {"SQLTABLES", SQL_API_SQLTABLES, 4},
};

}  // namespace

bool is_catalog_statement(std::string_view text) { return starts_with_caseless(text, catalog_keyword); }

std::optional<CatalogCall> CatalogCall::of(std::string_view statement) {
    statement.remove_prefix(catalog_keyword.size());
    const CatalogFunction* const function = dm_token_row(statement, catalog_functions);
    return function ? std::optional(CatalogCall(*function)) : std::nullopt;
}

SQLUSMALLINT CatalogCall::function_id() const { return function_->id; }
int CatalogCall::argument_count() const { return function_->argument_count; }

int CatalogCall::set_argument(int number, const dm_bind_rec& bind, const DataSource& source) {
    const int type = bind.type & DM_TYPE_MASK;
    if (type == DM_TYPE_DATE || type == DM_TYPE_BINARY) return DM_BIND_VAR;
    if (number < 1 || number > argument_count()) return DM_BIND_COUNT;
    std::string& argument = arguments_[static_cast<size_t>(number - 1)];
    argument = text_view(static_cast<const char*>(bind.value));
    if (source.user_name && equals_caseless(argument, "USER")) argument = *source.user_name;
    return 0;
}

SQLRETURN CatalogCall::call(SQLHSTMT statement) const {
    const auto text = [&](size_t i) { return arguments_[i].empty() ? nullptr : sql_text(arguments_[i]); };
    const auto number = [&](size_t i) { return static_cast<SQLUSMALLINT>(leading_integer(arguments_[i])); };
    // Most begin with the names of a catalog, a schema and a table or procedure.
    const auto on_names = [&](auto function, auto... more) {
        return function(statement, text(0), SQL_NTS, text(1), SQL_NTS, text(2), SQL_NTS, more...);
    };
    constexpr SQLSMALLINT terminated = SQL_NTS;
    switch (function_->id) {
        case SQL_API_SQLCOLUMNPRIVILEGES: return on_names(SQLColumnPrivileges, text(3), terminated);
        case SQL_API_SQLCOLUMNS: return on_names(SQLColumns, text(3), terminated);
        case SQL_API_SQLFOREIGNKEYS:
            return on_names(SQLForeignKeys, text(3), terminated, text(4), terminated, text(5), terminated);
        case SQL_API_SQLGETTYPEINFO: return SQLGetTypeInfo(statement, static_cast<SQLSMALLINT>(number(0)));
        case SQL_API_SQLPRIMARYKEYS: return on_names(SQLPrimaryKeys);
        case SQL_API_SQLPROCEDURECOLUMNS: return on_names(SQLProcedureColumns, text(3), terminated);
        case SQL_API_SQLPROCEDURES: return on_names(SQLProcedures);
        case SQL_API_SQLSPECIALCOLUMNS:
            return SQLSpecialColumns(statement, number(0), text(1), terminated, text(2), terminated, text(3),
                                     terminated, number(4), number(5));
        case SQL_API_SQLSTATISTICS: return on_names(SQLStatistics, number(3), number(4));
        case SQL_API_SQLTABLEPRIVILEGES: return on_names(SQLTablePrivileges);
        default: return on_names(SQLTables, text(3), terminated);
    }
}

}  // namespace kov::odbc
