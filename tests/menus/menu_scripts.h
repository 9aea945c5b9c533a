#pragma once

#include <string>

#include "kovpack/compilers.h"
#include "support/screens.h"

namespace kov::test {

// From now on the menu script can be loaded by that name.
inline void define_menu_script(const char* name, const std::string& toml) {
    define_memory_image(name, pack::compile_menus({name, toml}));
}

}  // namespace kov::test
