// Without Windows the run-time's code page is taken as Latin-1, whose characters are the first 256 of Unicode.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "com/wide_text.h"

namespace kov {

const ComWideChar* com_ansi_to_wide(std::string_view text) {
    static std::vector<ComWideChar> buffer;
    constexpr std::size_t prefix = sizeof(std::uint32_t) / sizeof(ComWideChar);
    buffer.assign(prefix + text.size() + 1, 0);
    const std::uint32_t bytes = static_cast<std::uint32_t>(text.size() * sizeof(ComWideChar));
    std::memcpy(buffer.data(), &bytes, sizeof bytes);
    for (std::size_t i = 0; i < text.size(); ++i) buffer[prefix + i] = static_cast<unsigned char>(text[i]);
    return buffer.data() + prefix;
}

std::string_view com_wide_to_ansi(const ComWideChar* text, std::size_t length) {
    static std::string buffer;
    buffer.clear();
    for (std::size_t i = 0; i < length; ++i) buffer += text[i] < 0x100 ? static_cast<char>(text[i]) : '?';
    return buffer;
}

}  // namespace kov
