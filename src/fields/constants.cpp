#include "fields/constants.h"

#include <algorithm>
#include <unordered_map>

#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

struct ConstantTable : std::unordered_map<std::string_view, std::int32_t> {};

template <typename Predicate>
const SymbolicConstant* find_row(std::span<const SymbolicConstant> table, Predicate matches) {
    const auto row = std::find_if(table.begin(), table.end(), matches);
    return row == table.end() ? nullptr : &*row;
}

}  // namespace

void ref_register_constants(std::span<const SymbolicConstant> constants) {
    for (const SymbolicConstant& constant : constants) immortal<ConstantTable>()[constant.name] = constant.value;
}

std::optional<std::int32_t> ref_find_symbolic_constant(std::string_view name) {
    const ConstantTable& table = immortal<ConstantTable>();
    const auto found = table.find(name);
    if (found == table.end()) return std::nullopt;
    return found->second;
}

const SymbolicConstant* fld_symtab_find(std::string_view name, std::span<const SymbolicConstant> table) {
    return find_row(table, [&](const SymbolicConstant& row) { return row.name == name; });
}

const SymbolicConstant* fld_symtab_find_nocase(std::string_view name, std::span<const SymbolicConstant> table) {
    return find_row(table, [&](const SymbolicConstant& row) { return equals_caseless(row.name, name); });
}

const SymbolicConstant* fld_symtab_find_value(std::int32_t value, std::span<const SymbolicConstant> table) {
    return find_row(table, [&](const SymbolicConstant& row) { return row.value == value; });
}

}  // namespace kov
