// The symbolic constants of KPL, and lookups in other tables of names and numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace kov {

struct SymbolicConstant {
    std::string_view name;
    std::int32_t value;
};

// Makes the constants known to KPL. The names must live for the whole run. A table is usually made from a list:
//
//     constexpr SymbolicConstant constants[] = {
//     #define KOV_CONSTANT(name, value) {#name, name},
//     #include <kov/cursor.def>
//     #undef KOV_CONSTANT
//     };
void ref_register_constants(std::span<const SymbolicConstant> constants);
// Takes back names of `constants` that stand for the same values; tests leave the table as they found it.
void ref_forget_constants(std::span<const SymbolicConstant> constants);

std::optional<std::int32_t> ref_find_symbolic_constant(std::string_view name);

// The first matching row, or null.
const SymbolicConstant* fld_symtab_find(std::string_view name, std::span<const SymbolicConstant> table);
const SymbolicConstant* fld_symtab_find_nocase(std::string_view name, std::span<const SymbolicConstant> table);
const SymbolicConstant* fld_symtab_find_value(std::int32_t value, std::span<const SymbolicConstant> table);

}  // namespace kov
