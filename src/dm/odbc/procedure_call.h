#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kov::odbc {

struct ProcedureCall {
    std::string text;  // in braces, without the direction words behind its markers
    bool has_return_value = false;
};

// For "[? =] CALL ...", with or without braces.
std::optional<ProcedureCall> as_procedure_call(std::string_view statement);

}  // namespace kov::odbc
