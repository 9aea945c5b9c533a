// The table of the DBMS statements.
#pragma once

#include <span>
#include <string_view>

#include <kov/dm_operations.h>

namespace kov {

enum class StatementNeeds {
    engine,
    connection,
    connection_unless_compatible,  // in compatibility mode the setting belongs to no cursor
};

struct StatementRow {
    std::string_view name;
    dm_statement_code code;
    StatementNeeds needs;
    int (*handler)(std::string_view text);
    bool compatible_only = false;
};

// The statements of one keyword, and the forms of DECLARE and CLOSE. SQL, QUERY and RUN are not among them.
std::span<const StatementRow> dbms_keyword_table();
std::span<const StatementRow> dbms_declare_table();
std::span<const StatementRow> dbms_close_table();

}  // namespace kov
