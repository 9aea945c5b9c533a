// Bytes as hexadecimal digits, two for each, the high one first.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kov {

std::string dm_bytes_to_hex(std::string_view bytes);
// Nothing unless the text is an even number of digits, of either case.
std::optional<std::string> dm_hex_to_bytes(std::string_view digits);

}  // namespace kov
