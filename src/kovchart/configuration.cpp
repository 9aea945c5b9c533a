#include "kovchart/configuration.h"

namespace kov::chart {
namespace {

constexpr std::string_view capabilities_name = "chartcap";

constexpr bool is_separator(char c) { return c == '\\' || c == '/'; }
// A drive's colon ends a directory too: "C:" names the drive's current folder.
constexpr bool ends_a_directory(char c) { return is_separator(c) || c == ':'; }

}  // namespace

std::string capabilities_file(std::string_view directory) {
    std::string file(directory);
    if (!file.empty() && !ends_a_directory(file.back())) file += '\\';
    return file.append(capabilities_name);
}

}  // namespace kov::chart
