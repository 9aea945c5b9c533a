#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

#include "kpl/language/statement.h"
#include "kpl/run/variable_scope.h"

namespace kov {

// Moves on whenever the modules that a called name may find change: one kept by sm_kplload or sm_kplpublic, or let
// go, and a screen's module loaded or detached.
inline std::uint64_t kpl_modules_changed = 0;

// A module that is ready to run, shared by whoever holds it and by the frames that run in it.
struct kpl_module_rec {
    kpl_module_rec(std::string_view module_name, Procedures code, SourceForm form);
    kpl_module_rec(const kpl_module_rec&) = delete;
    kpl_module_rec& operator=(const kpl_module_rec&) = delete;

    // The first of that name, or null. A module mostly calls one procedure again and again, so the last one found is
    // tried before the index.
    const kpl_proc_rec* find_procedure(std::string_view procedure_name) const {
        if (last_found_ && procedure_name == last_found_name_) return last_found_;
        return search_procedure(procedure_name);
    }
    // The statements before the first "proc"; null when there are none.
    const kpl_proc_rec* entry_code() const;

    const std::string name;
    const Procedures procedures;
    const SourceForm source_form;
    VariableScope variables;  // of a public or screen module; any other has fresh ones for each call

private:
    const kpl_proc_rec* search_procedure(std::string_view procedure_name) const;

    std::unordered_map<std::string_view, const kpl_proc_rec*> by_name_;
    mutable std::string_view last_found_name_{};  // the index's key for `last_found_`
    mutable const kpl_proc_rec* last_found_ = nullptr;
};

}  // namespace kov
