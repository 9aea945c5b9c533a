#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kov {

// The name without leading blanks, with the default screen extension when it has none. Nothing when that is longer
// than a path may be.
std::optional<std::string> scr_add_file_extension(std::string_view name);

// Makes `extension` the default screen extension.
void scr_set_file_extension(std::string_view extension);

// Cuts a path down to its file name when it lies in the current directory, and tells whether it did.
bool path_strip_cwd(std::string& path);

}  // namespace kov
