// What a call written at one place of a lasting text finds among the procedures of its own module.
#pragma once

#include <string_view>

#include "kpl/modules/module.h"

namespace kov {

// The statements of a module run only in frames of that module, whose procedures never change, so a call that
// found a procedure of the running frame's module finds the same one there every time.
class ProcedureLookup {
public:
    // The module's procedure of that name, or null.
    const kpl_proc_rec* find(const kpl_module_rec& module, std::string_view name) {
        if (module_ != &module) {
            procedure_ = module.find_procedure(name);
            module_ = &module;
        }
        return procedure_;
    }

private:
    const kpl_module_rec* module_ = nullptr;
    const kpl_proc_rec* procedure_ = nullptr;
};

}  // namespace kov
