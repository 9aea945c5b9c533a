#include "fields/constants.h"

#include <algorithm>
#include <array>
#include <unordered_map>

#include "objects/names.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

struct ConstantTable : std::unordered_map<std::string_view, std::int32_t> {
    // Most names that are looked up are no constant; the first character rules them out without hashing.
    std::array<bool, 256> first_characters{};
};

template <typename Predicate>
const SymbolicConstant* find_row(std::span<const SymbolicConstant> table, Predicate matches) {
    const auto row = std::find_if(table.begin(), table.end(), matches);
    return row == table.end() ? nullptr : &*row;
}

}  // namespace

void ref_register_constants(std::span<const SymbolicConstant> constants) {
    ConstantTable& table = immortal<ConstantTable>();
    ++name_meanings_changed;
    for (const SymbolicConstant& constant : constants) {
        table[constant.name] = constant.value;
        if (!constant.name.empty()) table.first_characters[static_cast<unsigned char>(constant.name.front())] = true;
    }
}

void ref_forget_constants(std::span<const SymbolicConstant> constants) {
    ConstantTable& table = immortal<ConstantTable>();
    ++name_meanings_changed;
    for (const SymbolicConstant& constant : constants) {
        const auto found = table.find(constant.name);
        if (found != table.end() && found->second == constant.value) table.erase(found);
    }
}

std::optional<std::int32_t> ref_find_symbolic_constant(std::string_view name) {
    const ConstantTable& table = immortal<ConstantTable>();
    if (!name.empty() && !table.first_characters[static_cast<unsigned char>(name.front())]) return std::nullopt;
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
