#pragma once

#include <string>
#include <string_view>

namespace kov {

// The text with asterisks for every value that follows the word PASSWORD, or PWD= as in a connection string.
std::string mask_passwords(std::string_view text);

}  // namespace kov
