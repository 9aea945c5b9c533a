#pragma once

#include <list>
#include <string>

#include "kovpack/compilers.h"
#include "runtime/memory.h"
#include "runtime/qz/memory_images.h"

namespace kov::test {

// From now on the menu script can be loaded by that name.
inline void define_menu_script(const char* name, const std::string& toml) {
    const std::string& image = immortal<std::list<std::string>>().emplace_back(pack::compile_menus({name, toml}));
    memres_add(name, image.data(), image.size());
}

}  // namespace kov::test
