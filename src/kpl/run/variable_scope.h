#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "kpl/variable.h"

namespace kov {

// The variables of one call, one module or the application.
class VariableScope {
public:
    kpl_var_rec* find(std::string_view name) {
        const auto found = variables_.find(name);
        return found != variables_.end() ? &found->second : nullptr;
    }

    // An empty variable. One of the same name is reshaped where it is, and loses its texts.
    kpl_var_rec& declare(std::string_view name, int length, int occurrences);

private:
    std::map<std::string, kpl_var_rec, std::less<>> variables_;
};

VariableScope& global_variables();

}  // namespace kov
