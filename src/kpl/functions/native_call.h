// Calling a native function of which only the prototype is known.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "kpl/calc/value.h"
#include "kpl/functions/registry.h"

namespace kov {

// An integer, a text that the function may write into, or any other pointer (a null text is one).
using NativeArgument = std::variant<int, std::string, void*>;

// Written for a text parameter, it passes a null pointer.
inline constexpr std::string_view null_text_argument = "@NULL";

// Calls the function, which must exist, with at most six arguments in the order of its prototype, and tells the trace.
// The result is an integer, a real or a string, as its flags say; that of a function without a result is 0 or empty.
calc_value_rec kpl_call_with_values(const HookFunction& function, HookKind kind, std::span<NativeArgument> arguments);

}  // namespace kov
