#include "dm/data/hex.h"

#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view hex_digits = "0123456789ABCDEF";
constexpr std::size_t base = hex_digits.size();

}  // namespace

std::string dm_bytes_to_hex(std::string_view bytes) {
    std::string digits;
    for (const char byte : bytes) {
        digits += hex_digits[static_cast<unsigned char>(byte) / base];
        digits += hex_digits[static_cast<unsigned char>(byte) % base];
    }
    return digits;
}

std::optional<std::string> dm_hex_to_bytes(std::string_view digits) {
    if (digits.size() % 2 != 0) return std::nullopt;
    std::string bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const std::size_t high = hex_digits.find(to_upper(digits[i]));
        const std::size_t low = hex_digits.find(to_upper(digits[i + 1]));
        if (high >= base || low >= base) return std::nullopt;
        bytes += static_cast<char>(high * base + low);
    }
    return bytes;
}

}  // namespace kov
