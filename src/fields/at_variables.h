// "@" variables: values that another area keeps, and that KPL and screens read by name.
#pragma once

#include <functional>
#include <string_view>

namespace kov {

class kpl_var_rec;

// Fills `storage` with the present values. Null asks the owner to clear them.
using AtVariableRefresh = std::function<void(kpl_var_rec* storage)>;

inline constexpr int AT_VARIABLE_REFUSED = -1;  // the name does not begin with "@", or a size is not from 1 to 255
inline constexpr int AT_VARIABLE_NO_MEMORY = -3;

// `refresh` runs now and whenever the name is resolved. Registering a name again reshapes it; references stay valid.
// 0, AT_VARIABLE_REFUSED or AT_VARIABLE_NO_MEMORY.
int ref_register_at_variable(std::string_view name, int length, int occurrences, AtVariableRefresh refresh);

// The variable, freshly filled, or null.
kpl_var_rec* ref_find_at_variable(std::string_view name);
// Has the owner clear the variable, if it is an "@" variable.
void ref_clear_at_variable(const kpl_var_rec& variable);

}  // namespace kov
