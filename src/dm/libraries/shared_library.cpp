#include "dm/libraries/shared_library.h"

#include <system_error>

#include "runtime/messages.h"
#include "runtime/os.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view base_directory_word = "$ZAVOZI";
constexpr std::size_t max_path_length = 260;

// Empty when the result would be too long.
std::string with_base_directory(std::string_view path) {
    std::string expanded(path);
    for (std::size_t at = 0; (at = path.find(base_directory_word, at)) != std::string_view::npos; ++at) {
        const std::string_view after = path.substr(at + base_directory_word.size());
        if (!after.empty() && is_alnum(after.front())) continue;
        expanded.replace(at, base_directory_word.size(), cfg_zavozi());
        break;
    }
    return expanded.size() <= max_path_length ? expanded : std::string();
}

void report_failure(std::string_view message, std::string_view call, int error) {
    report(Report::error,
           format_text("%s%N%s = %d.  %s", message, call, error, trim(std::system_category().message(error))));
}

}  // namespace

void LibraryUnloader::operator()(void* module) const { os::unload_module(module); }

LoadedLibrary dm_library_load(std::string_view path) {
    const std::string expanded = with_base_directory(path);
    LoadedLibrary library(os::load_module(expanded));
    const int error = os::last_error();
    if (!library) report_failure(msg_format(SM_DLL_LOAD_ERR, expanded.empty() ? path : expanded), "LoadLibrary", error);
    return library;
}

kov_function dm_library_entry(void* module, std::string_view name, std::string_view path) {
    void* const entry = os::module_entry(module, std::string(name.substr(name.empty() ? 0 : 1)));
    const int error = os::last_error();
    if (!entry) report_failure(msg_format(SM_DLL_UNRESOLVED, name, path), "GetProcAddress", error);
    return reinterpret_cast<kov_function>(entry);
}

}  // namespace kov
