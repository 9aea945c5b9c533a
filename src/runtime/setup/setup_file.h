// Files of setup variables, binary or text.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace kov {

// Each variable's alternatives, separated by zero bytes.
using SetupValues = std::map<std::string, std::string, std::less<>>;

// A text has lines of NAME=value, blank lines and comments after '#'. A name that comes again adds an alternative.
// Nothing when the bytes are neither such a text nor a sound binary setup file.
std::optional<SetupValues> setup_file_parse(std::string_view bytes);

}  // namespace kov
