// Runs a statement from its text to its outcome.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kpl/statement_hooks.h"

namespace kov {

struct SqlValueExpansion;

// The entry through which the screen manager and the report writer reach the database manager.
int dm_dbi_hook(DbiRequest request, int number, void* data);
// Formats a ":+" or ":=" value for the engine that the statement will run on.
int dm_format_sql_value(SqlValueExpansion& expansion);

// Is offered every statement, without its prefix, and may set a replacement for it. Answers 0 or a message number.
inline int (*dm_modify_statement)(std::string_view engine, std::string_view cursor, std::string_view statement,
                                  std::optional<std::string>& replacement) = nullptr;

// The transaction manager's slot for DbiRequest::get_property and set_property.
inline int (*dm_property_hook)(DbiRequest request, void* data) = nullptr;
// The Java bridge's slot for DbiRequest::java_natives: it registers the database manager's native methods.
inline int (*dm_java_natives_hook)(void* registration) = nullptr;

}  // namespace kov
