// The shared libraries loaded through sm_slib_load. They stay loaded until the program ends.
#pragma once

#include <span>
#include <string>

#include <kov/system.h>

namespace kov {

struct SharedLibrary {
    std::string name;
    void* module = nullptr;
};

// In load order. The next sm_slib_load invalidates the span.
std::span<const SharedLibrary> loaded_shared_libraries();

// Asks each library in load order until `find` answers non-null, and answers that.
template <typename Find>
void* rt_slib_each(Find find) {
    for (const SharedLibrary& library : loaded_shared_libraries()) {
        if (void* const found = find(library)) return found;
    }
    return nullptr;
}

}  // namespace kov
