#include "runtime/shared_libraries.h"

#include <algorithm>
#include <vector>

#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/os.h"
#include "runtime/text.h"

namespace kov {
namespace {

struct SharedLibraries {
    std::vector<SharedLibrary> in_load_order;
    std::vector<void*> search_order;
    int last_error = 0;
};

SharedLibraries& shared_libraries() { return immortal<SharedLibraries>(); }

}  // namespace

std::span<const SharedLibrary> loaded_shared_libraries() { return shared_libraries().in_load_order; }

}  // namespace kov

using namespace kov;

int sm_slib_load(const char* name) try {
    SharedLibraries& libraries = shared_libraries();
    void* const module = os::load_module(expand_path(text_view(name)));
    libraries.last_error = module ? 0 : os::last_error();
    if (!module) return -1;

    if (std::erase(libraries.search_order, module) > 0) {
        os::unload_module(module);  // the first load's reference is enough
    } else {
        libraries.in_load_order.push_back({name, module});
    }
    libraries.search_order.insert(libraries.search_order.begin(), module);
    return 0;
}
KOV_BOUNDARY(-1)

void* sm_slib_proc(const char* entry) try {
    if (!entry) return nullptr;
    for (void* const module : shared_libraries().search_order) {
        if (void* const address = os::module_entry(module, entry)) return address;
    }
    return nullptr;
}
KOV_BOUNDARY({})

int sm_slib_error() try { return shared_libraries().last_error; }
KOV_BOUNDARY(-1)
