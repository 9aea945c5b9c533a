#include "com/dde/ddeml.h"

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
    const DWORD length = DdeQueryStringA(instance, handle, nullptr, 0, CP_WINANSI);
    std::string text(length + 1, '\0');
    DdeQueryStringA(instance, handle, text.data(), length + 1, CP_WINANSI);
    text.resize(length);
    return text;
}

std::string dde_data_bytes(HDDEDATA data) {
    if (!data) return {};
    const DWORD size = DdeGetData(data, nullptr, 0, 0);
    std::string bytes(size, '\0');
    if (size > 0) bytes.resize(DdeGetData(data, reinterpret_cast<BYTE*>(bytes.data()), size, 0));
    return bytes;
}

}  // namespace kov
