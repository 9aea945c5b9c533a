#pragma once

#include <string>
#include <string_view>

namespace kov {

inline constexpr std::string_view password_mask = "****";

// The text with asterisks for every value that follows the word PASSWORD, or PWD= as in a connection string.
std::string mask_passwords(std::string_view text);

}  // namespace kov
