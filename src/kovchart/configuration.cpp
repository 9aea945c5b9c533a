#include "kovchart/configuration.h"

#include <algorithm>

namespace kov::chart {
namespace {

constexpr std::string_view capabilities_name = "chartcap";
constexpr std::string_view long_form = "\\\\?\\", long_form_share = "\\\\?\\UNC\\", device_space = "\\\\.\\";
// The usual form's limit, less the terminating zero.
constexpr size_t longest_usual_name = 259;

constexpr bool is_separator(char c) { return c == '\\' || c == '/'; }
// A drive's colon ends a directory too: "C:" names the drive's current folder.
constexpr bool ends_a_directory(char c) { return is_separator(c) || c == ':'; }

std::string in_long_form(std::string name) {
    const bool on_a_drive = name.size() > 2 && name[1] == ':' && is_separator(name[2]);
    const bool on_a_share = name.size() > 2 && is_separator(name[0]) && is_separator(name[1]);
    if (!on_a_drive && !on_a_share) return name;
    // The long form knows no '/'.
    std::ranges::replace(name, '/', '\\');
    if (name.starts_with(long_form) || name.starts_with(device_space)) return name;
    return on_a_drive ? std::string(long_form) + name : std::string(long_form_share) + name.substr(2);
}

}  // namespace

std::string capabilities_file(std::string_view directory) {
    std::string file(directory);
    if (!file.empty() && !ends_a_directory(file.back())) file += '\\';
    file.append(capabilities_name);
    return file.size() > longest_usual_name ? in_long_form(std::move(file)) : file;
}

}  // namespace kov::chart
