// How a recipient text becomes the name and the address that the messaging library is given.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kov {

// What the address book makes of a text: code 0 with the entry's name and address, or the library's code.
struct MailResolved {
    int code = 0;
    std::string name;
    std::string address;
};
using MailNameResolver = std::function<MailResolved(std::string_view text)>;

// Codes of the address book that mean the name is unknown or names several entries.
inline constexpr int mail_unknown_recipient = 14;
inline constexpr int mail_ambiguous_recipient = 21;

struct MailAddress {
    std::optional<std::string> name;
    std::optional<std::string> address;
};

struct MailAddressResult {
    int result = 0;      // 0; PR_E_VALUE with `reason`; PR_E_NO_WINDOW when the book failed with `failed_code`
    std::string reason;  // why the text is no address
    int failed_code = 0;
    MailAddress address;
};

// The whole text is offered to the book first. Otherwise it is read as "address (name)", "name <address>",
// "'name' address" or a bare address, and a name without an address is looked up.
MailAddressResult mail_parse_address(std::string_view text, const MailNameResolver& resolve);

}  // namespace kov
