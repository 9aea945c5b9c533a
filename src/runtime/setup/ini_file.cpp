#include "runtime/app_hook.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/memory.h"
#include "runtime/os.h"
#include "runtime/setup/setup.h"

namespace kov {
namespace {

constexpr std::string_view default_ini_file = "kovl5w32.ini";

std::string& ini_file_name() { return immortal<std::string, struct IniFileName>(); }

}  // namespace

const std::string& cfg_ini_file_name() {
    std::string& name = ini_file_name();
    if (name.empty()) {
        const char* own = nullptr;
        const bool named = app_hook && app_hook(AppRequest::ini_file_name, 0, &own) == 0 && own && *own;
        name = named ? own : default_ini_file;
    }
    return name;
}

void cfg_set_ini_file_name(std::string_view name) { ini_file_name() = name; }

std::string cfg_ini_file_path() {
    const std::string name = expand_path(cfg_ini_file_name());
    if (!directory_part(name).empty()) return absolute_path(name);
    for (const std::string& directory : {std::string(), cfg_zavozi(), cfg_config_directory()}) {
        if (const std::string path = join_path(directory, name); file_exists(path)) return absolute_path(path);
    }
    return name;
}

std::string cfg_ini_get_string(std::string_view section, std::string_view key, std::string_view fallback,
                               std::string_view file) {
    const std::string path = file.empty() || file == cfg_ini_file_name() ? cfg_ini_file_path() : expand_path(file);
    return os::ini_value(std::string(section), std::string(key), path).value_or(std::string(fallback));
}

}  // namespace kov
