#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "com/wide_text.h"

namespace kov {

const ComWideChar* com_ansi_to_wide(std::string_view text) {
    static std::vector<ComWideChar> buffer;
    constexpr std::size_t prefix = sizeof(std::uint32_t) / sizeof(ComWideChar);
    const int size = static_cast<int>(text.size());
    const int length = size == 0 ? 0 : MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    buffer.assign(prefix + length + 1, 0);
    if (length > 0) MultiByteToWideChar(CP_ACP, 0, text.data(), size, buffer.data() + prefix, length);
    const std::uint32_t bytes = static_cast<std::uint32_t>(length * sizeof(ComWideChar));
    std::memcpy(buffer.data(), &bytes, sizeof bytes);
    return buffer.data() + prefix;
}

std::string_view com_wide_to_ansi(const ComWideChar* text, std::size_t length) {
    static std::string buffer;
    const int count = static_cast<int>(length);
    const int size = count == 0 ? 0 : WideCharToMultiByte(CP_ACP, 0, text, count, nullptr, 0, nullptr, nullptr);
    buffer.assign(size, '\0');
    if (size > 0) WideCharToMultiByte(CP_ACP, 0, text, count, buffer.data(), size, nullptr, nullptr);
    return buffer;
}

}  // namespace kov
