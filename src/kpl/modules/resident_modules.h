// The modules that sm_kplload and sm_kplpublic keep in memory.
#pragma once

#include <memory>
#include <string_view>

#include "kpl/modules/module.h"

namespace kov {

// The most recent public module that has a procedure of that name, or null.
std::shared_ptr<kpl_module_rec> find_public_module_with(std::string_view procedure_name);

std::shared_ptr<kpl_module_rec> find_loaded_module(std::string_view module_name);

// Lets go of every module that sm_kplload and sm_kplpublic keep, as a shut-down does: a new start loads them anew.
void kpl_release_resident_modules();

}  // namespace kov
