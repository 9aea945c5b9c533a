#include "com/dde/ddeml.h"

#include <algorithm>
#include <array>
#include <string>

namespace kov {

// Every string handle is made in the Windows ANSI code page.
DdeString::DdeString(DWORD instance, std::string_view text)
    : instance_(instance), handle_(DdeCreateStringHandleA(instance, std::string(text).c_str(), CP_WINANSI)) {}

DdeString::~DdeString() {
    if (handle_) DdeFreeStringHandle(instance_, handle_);
}

std::string dde_string_text(DWORD instance, HSZ handle) {
    if (!handle) return {};
    // Each query is a round trip to the system's atom table, so the text is read in one: a string handle holds at
    // most 255 characters.
    std::array<char, dde_longest_string + 1> text{};
    const DWORD length = DdeQueryStringA(instance, handle, text.data(), text.size(), CP_WINANSI);
    return std::string(text.data(), std::min<size_t>(length, dde_longest_string));
}

std::string dde_data_bytes(HDDEDATA data) {
    if (!data) return {};
    const DWORD size = DdeGetData(data, nullptr, 0, 0);
    std::string bytes(size, '\0');
    if (size > 0) bytes.resize(DdeGetData(data, reinterpret_cast<BYTE*>(bytes.data()), size, 0));
    return bytes;
}

}  // namespace kov
