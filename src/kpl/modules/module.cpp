#include "kpl/modules/module.h"

#include <utility>

namespace kov {

kpl_module_rec::kpl_module_rec(std::string_view module_name, Procedures code, SourceForm form)
    : name(module_name), procedures(std::move(code)), source_form(form) {
    for (const kpl_proc_rec& procedure : procedures) {
        if (procedure.head) by_name_.try_emplace(procedure.name(), &procedure);
    }
}

const kpl_proc_rec* kpl_module_rec::search_procedure(std::string_view procedure_name) const {
    const auto found = by_name_.find(procedure_name);
    if (found == by_name_.end()) return nullptr;
    last_found_name_ = found->first;
    last_found_ = found->second;
    return last_found_;
}

const kpl_proc_rec* kpl_module_rec::entry_code() const {
    return !procedures.empty() && !procedures.front().head ? &procedures.front() : nullptr;
}

}  // namespace kov
