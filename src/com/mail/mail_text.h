// The text forms of mail values: address lists and the escaped form of a message text.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

inline constexpr std::size_t max_address_parts = 256;

// Splits at commas outside quotes (", ' or `); inside quotes a backslash takes the next character. Blanks after a
// comma and at the end of each part are dropped. Nothing when there are more than `max_parts` parts.
std::optional<std::vector<std::string>> mail_split_addresses(std::string_view value,
                                                             std::size_t max_parts = max_address_parts);

// Resolves \: \\ \n \t and \xHH (or \XHH); nothing when another escape appears.
std::optional<std::string> mail_unescape(std::string_view text);
// The reverse, cut at 255 characters: tab, line feed, colon and backslash by their escapes, other characters below
// 32 and the byte 255 as \xHH.
std::string mail_escape(std::string_view text);

}  // namespace kov
