// What the ODBC engine has apart from its connections.
#pragma once

#include <kov/dm_driver.h>

#include "dm/odbc/api.h"

namespace kov::odbc {

// The engine's private area.
struct odbc_env_rec {
    // Made at the first connection, so that a program that opens no data source never loads the driver manager.
    EnvironmentHandle handle;
    bool is_version_3_80 = false;  // known once the handle is made

    // The driver options.
    int long_escapes = 0;
    int new_date_binding = 1;
    int force_date_convert = 0;
    int multiple_active_results = 0;
    int blank_as_null = 0;
    int no_more_rows_value = 0;
    std::string no_more_rows_text;
};

// The current engine's.
odbc_env_rec& environment();

int open_environment(engine_rec& engine);
void close_environment();
// Makes the ODBC environment unless it is there: 0, or the error of making it.
int make_environment();

// Makes the engine spell outer joins in the escape style that is set.
void apply_escape_style(engine_rec& engine);
// An escape sequence in that style.
std::string escape_sequence(std::string_view contents);

}  // namespace kov::odbc
