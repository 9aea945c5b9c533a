#include <windows.h>

#include <array>

#include "com/result.h"
#include "runtime/format.h"
#include "runtime/text.h"

namespace kov {

std::string com_hresult_text(HResult hresult) {
    // Texts with inserts get "???" for each of the first three.
    char unknown[] = "???";
    std::array<DWORD_PTR, 3> inserts = {reinterpret_cast<DWORD_PTR>(unknown), reinterpret_cast<DWORD_PTR>(unknown),
                                        reinterpret_cast<DWORD_PTR>(unknown)};
    std::array<char, 512> buffer{};
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY, nullptr, static_cast<DWORD>(hresult),
                       MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT), buffer.data(), static_cast<DWORD>(buffer.size()),
                       reinterpret_cast<va_list*>(inserts.data()));
    if (length == 0) return format_text("Unknown error 0x%X", static_cast<std::uint32_t>(hresult));
    std::string_view text(buffer.data(), length);
    while (!text.empty() && (is_space(text.back()) || static_cast<unsigned char>(text.back()) < ' ')) {
        text.remove_suffix(1);
    }
    return std::string(text);
}

}  // namespace kov
