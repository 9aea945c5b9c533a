#include "kpl/functions/rows.h"

#include <cstdint>
#include <functional>
#include <new>
#include <optional>
#include <set>
#include <string>

#include <kov/system.h>

#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

enum SlibInstallResult : int { slib_installed = 0, slib_no_entry = -1, slib_bad_argument = -2, slib_failed = -3 };

std::optional<Flags<FunctionFlag>> flags_of_result_type(int result_type) {
    switch (result_type) {
        case KOV_SLIB_INTEGER: return prototyped_flags<int>();
        case KOV_SLIB_STRING: return prototyped_flags<char*>();
        case KOV_SLIB_DOUBLE: return prototyped_flags<double>();
        case KOV_SLIB_NO_RESULT: return prototyped_flags<void>();
        case KOV_SLIB_POINTER: return prototyped_flags<std::intptr_t>();
        default: return std::nullopt;
    }
}

// The names of the rows installed from libraries, which a row may need for the rest of the run, even after the list
// it was in has been set aside. Null when there is no memory for it.
const char* kept_name(std::string_view prototype) {
    try {
        return immortal<std::set<std::string, std::less<>>>().emplace(prototype).first->c_str();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

int install_library_entry(std::string_view prototype, int order, int result_type) {
    const std::size_t list = prototype.find('(');
    std::optional<Flags<FunctionFlag>> flags = flags_of_result_type(result_type);
    if (list == std::string_view::npos || !flags) return slib_bad_argument;
    if (order != KOV_SLIB_REVERSED && order != KOV_SLIB_AS_WRITTEN) return slib_bad_argument;
    flags->set(FunctionFlag::reversed, order == KOV_SLIB_REVERSED);

    void* const entry = sm_slib_proc(std::string(trim(prototype.substr(0, list))).c_str());
    if (!entry) return slib_no_entry;

    const char* const name = kept_name(rt_skip_blanks(prototype));
    const installed_function_rec row = hook_row(name, reinterpret_cast<kov_function>(entry), 0, *flags);
    int count = 1;
    if (!name || !sm_install(KOV_HOOK_PROTOTYPED, &row, &count)) return slib_failed;
    return slib_installed;
}

}  // namespace

const char* adopt_result_text(char* block) {
    static OwnedBlock<char> latest;
    latest.reset(block);
    return block;
}

}  // namespace kov

int sm_slib_install(const char* prototype, int order, int result_type) try {
    return kov::install_library_entry(kov::text_view(prototype), order, result_type);
}
KOV_BOUNDARY(-1)
