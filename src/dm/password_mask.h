#pragma once

#include <string>
#include <string_view>

namespace kov {

// A statement that declares a connection or logs on gets an asterisk for each character of its PASSWORD value, and of
// the PWD pair of a connection string. Any other statement stays as it is. The statement need not be well formed.
std::string dm_mask_passwords(std::string_view statement);

}  // namespace kov
