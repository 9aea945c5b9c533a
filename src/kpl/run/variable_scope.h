#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "kpl/variable.h"

namespace kov {

// The variables of one call, one module or the application.
class VariableScope {
public:
    kpl_var_rec* find(std::string_view name) {
        if (!index_.empty()) {
            const auto found = index_.find(name);
            return found != index_.end() ? found->second : nullptr;
        }
        for (std::size_t i = 0; i < count_; ++i) {
            if (records_[i]->name() == name) return records_[i].get();
        }
        return nullptr;
    }

    // The same, trying first the place where `hint` says the name was found before; it updates `hint`.
    kpl_var_rec* find(std::string_view name, std::size_t& hint) {
        if (hint < count_ && records_[hint]->name() == name) return records_[hint].get();
        if (!index_.empty()) return find(name);
        for (std::size_t i = 0; i < count_; ++i) {
            if (records_[i]->name() == name) return records_[hint = i].get();
        }
        return nullptr;
    }

    // An empty variable. One of the same name is reshaped where it is, and loses its texts.
    kpl_var_rec& declare(std::string_view name, int length, int occurrences);

    // Forgets every variable, but keeps the records for those that the next user declares.
    void clear();

private:
    // A few are searched one by one; more get an index.
    static constexpr std::size_t few = 12;

    std::vector<std::unique_ptr<kpl_var_rec>> records_;  // those in use first
    std::size_t count_ = 0;
    std::unordered_map<std::string_view, kpl_var_rec*> index_;  // by the names that the records hold
};

VariableScope& global_variables();

// The locals of the frame at this depth of nesting, kept from call to call so that a call allocates nothing.
// The frame clears them when it ends.
VariableScope& locals_at_this_depth();

}  // namespace kov
