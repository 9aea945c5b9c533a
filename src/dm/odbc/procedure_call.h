#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kov::odbc {

struct ProcedureCall {
    std::string text;  // in braces; without the direction words behind its markers when it has outputs
    bool has_return_value = false;
};

// For "[? =] CALL ...", with or without braces. `has_outputs` says whether a marker is bound as an output; a return
// value is one.
std::optional<ProcedureCall> as_procedure_call(std::string_view statement, bool has_outputs);

}  // namespace kov::odbc
