#pragma once

#include <windows.h>

#include "mswin/context.h"
#include "runtime/shared_libraries.h"

namespace kov {

// Asks the program, and then each loaded library in turn, until `find` answers a handle for the module.
template <typename Find>
auto mw_resource_find(Find find) {
    auto found = find(mw_context().instance);
    for (const SharedLibrary& library : loaded_shared_libraries()) {
        if (found) break;
        found = find(static_cast<HINSTANCE>(library.module));
    }
    return found;
}

}  // namespace kov
