#include "screen/windows/screen_paths.h"

#include <kov/screens.h>
#include <kov/system.h>

#include "runtime/boundary.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/messages.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::size_t max_path_length = 260;

std::string_view without_last_separator(std::string_view directory) {
    if (directory.ends_with('\\') || directory.ends_with('/')) directory.remove_suffix(1);
    return directory;
}

}  // namespace

std::optional<std::string> scr_add_file_extension(std::string_view name) {
    name = rt_skip_blanks(name);
    if (name.empty()) return std::string();

    std::string full = with_default_extension(name, string_option(SO_FEXTENSION));
    if (full.size() > max_path_length) return std::nullopt;
    return full;
}

void scr_set_file_extension(std::string_view extension) { set_string_option(SO_FEXTENSION, extension); }

bool path_strip_cwd(std::string& path) {
    const std::optional<std::string> current = rt_getcwd_alloc();
    if (!current) report_message(SM_GETCWD);

    const std::string here = current.value_or("");
    if (rt_name_compare(without_last_separator(directory_part(path)), without_last_separator(here)) != 0) return false;
    path = std::string(base_name(path));
    return true;
}

}  // namespace kov

FILE* sm_fi_open(const char* file_name) try {
    const char* const path = sm_fi_path(file_name);
    return path ? kov::rt_fopen(path, kov::OpenMode::read).release() : nullptr;
}
KOV_BOUNDARY({})
