#include "fields/at_variables.h"

#include <map>
#include <new>
#include <string>
#include <utility>

#include "kpl/variable.h"
#include "runtime/memory.h"

namespace kov {
namespace {

constexpr int max_occurrences = 255;
constexpr std::string_view former_state_name = "@dmengsqlstate";
constexpr std::string_view state_name = "@dmerrsqlstate";

struct AtVariable {
    kpl_var_rec storage;
    AtVariableRefresh refresh;
};

using AtVariables = std::map<std::string, AtVariable, std::less<>>;

AtVariable* find(std::string_view name) {
    AtVariables& variables = immortal<AtVariables>();
    const auto found = variables.find(name == former_state_name ? state_name : name);
    return found == variables.end() ? nullptr : &found->second;
}

}  // namespace

int ref_register_at_variable(std::string_view name, int length, int occurrences, AtVariableRefresh refresh) {
    if (!name.starts_with('@') || !refresh) return AT_VARIABLE_REFUSED;
    if (length < 1 || length > kpl_var_rec::max_length || occurrences < 1 || occurrences > max_occurrences)
        return AT_VARIABLE_REFUSED;

    try {
        AtVariable variable{kpl_var_rec(name, length, occurrences), std::move(refresh)};
        AtVariable& kept =
            immortal<AtVariables>().insert_or_assign(std::string(name), std::move(variable)).first->second;
        kept.refresh(&kept.storage);
    } catch (const std::bad_alloc&) {
        return AT_VARIABLE_NO_MEMORY;
    }
    return 0;
}

kpl_var_rec* ref_find_at_variable(std::string_view name) {
    AtVariable* variable = find(name);
    if (!variable) return nullptr;
    variable->refresh(&variable->storage);
    return &variable->storage;
}

void ref_clear_at_variable(const kpl_var_rec& variable) {
    if (!variable.name().starts_with('@')) return;
    if (const AtVariable* found = find(variable.name())) found->refresh(nullptr);
}

}  // namespace kov
