// The VM's options and class path, as the bridge builds them from the setup. Both are portable and take any text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kov {

// Words separated by blanks and tabs outside quotes. A quote opens a section that only the same quote closes (the
// quotes are dropped); a backslash makes the next character literal, except at the very end, where it stays. An
// empty pair of quotes makes no word.
std::vector<std::string> java_split_options(std::string_view text);

// The class path: `given`, then `configured` (the INI file's, else the environment's; ignored when empty or a lone
// ";"), then the archive in the base directory's config folder when the base is known. `separator` joins them.
std::string java_class_path(std::string_view given, std::string_view configured, std::string_view base_directory,
                            char separator, char directory_separator);

}  // namespace kov
