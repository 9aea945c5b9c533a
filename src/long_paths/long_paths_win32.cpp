#include "long_paths/long_paths_win32.h"

#include <windows.h>

#include <algorithm>

namespace kov {
namespace {

// The longest path that every call takes in the usual form: a folder made by its path leaves room for a file's short
// name in it.
constexpr size_t usual_length = MAX_PATH - 12;

constexpr std::wstring_view long_form = L"\\\\?\\", long_form_share = L"\\\\?\\UNC\\", device_form = L"\\\\.\\";

// The full path of a path, at any length.
std::wstring full_of(const std::wstring& path) {
    return sized_answer([&](wchar_t* room, DWORD size) { return GetFullPathNameW(path.c_str(), size, room, nullptr); })
        .value_or(path);
}

}  // namespace

std::wstring system_path(std::string_view path) {
    std::wstring wide = wide_text(path);
    if (wide.size() < usual_length) return wide;
    if (wide.starts_with(long_form)) {
        std::replace(wide.begin() + static_cast<std::ptrdiff_t>(long_form.size()), wide.end(), L'/', L'\\');
        return wide;
    }
    std::wstring full = full_of(wide);
    if (full.starts_with(long_form) || full.starts_with(device_form)) return full;
    if (full.starts_with(L"\\\\")) return std::wstring(long_form_share) + full.substr(2);
    // A path on a drive; or, under Wine, one in a current folder that no drive shows (\\?\unix\...), which the full
    // path answers without the prefix.
    return std::wstring(long_form) + full;
}

std::string path_as_asked(std::wstring_view answer, std::string_view asked) {
    constexpr size_t drive_colon = long_form.size() + 1;
    if (!asked.starts_with("\\\\?\\")) {
        if (answer.starts_with(long_form_share)) return "\\\\" + code_page_text(answer.substr(long_form_share.size()));
        if (answer.starts_with(long_form) && answer.size() > drive_colon && answer[drive_colon] == L':')
            return code_page_text(answer.substr(long_form.size()));
    }
    return code_page_text(answer);
}

std::optional<std::wstring> sized_answer(const std::function<DWORD(wchar_t*, DWORD)>& call) {
    std::wstring answer(call(nullptr, 0), L'\0');
    const DWORD length = answer.empty() ? 0 : call(answer.data(), static_cast<DWORD>(answer.size()));
    if (length == 0 || length >= answer.size()) return std::nullopt;
    answer.resize(length);
    return answer;
}

std::wstring wide_text(std::string_view text) {
    const int size = static_cast<int>(text.size());
    std::wstring wide(static_cast<size_t>(MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0)), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), static_cast<int>(wide.size()));
    return wide;
}

std::string code_page_text(std::wstring_view wide) {
    const int size = static_cast<int>(wide.size());
    std::string text(
        static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, wide.data(), size, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_ACP, 0, wide.data(), size, text.data(), static_cast<int>(text.size()), nullptr, nullptr);
    return text;
}

}  // namespace kov
