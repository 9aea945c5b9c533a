// The compiler sorts lines into procedures and statements by their first word. It parses no expressions.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "kpl/language/statement.h"

namespace kov {

struct CompileResult {
    Procedures procedures{};  // empty after an error
    int error = 0;            // a message number
    int error_line_number = 0;
    std::string error_line{};
};

// Without `keep_sql_semicolon`, sql and dbms statements lose a trailing ";" like all others.
CompileResult kpl_compile(std::span<const std::string_view> lines, bool keep_sql_semicolon = true);

}  // namespace kov
