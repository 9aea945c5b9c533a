// Calling a native function of which only the prototype is known.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "kpl/calc/value.h"
#include "kpl/functions/registry.h"
#include "kpl/functions/rows.h"

namespace kov {

// An integer, a text that the function may write into, or any other pointer (a null text is one).
using NativeArgument = std::variant<int, std::string, void*>;

// Calls the function, which must exist, with at most six arguments in the order of its prototype. The result is an
// integer, a real or a string, as the function's flags say; that of a function without a result is 0 or empty.
calc_value_rec kpl_invoke_native(const HookFunction& function, std::span<NativeArgument> arguments);

}  // namespace kov
