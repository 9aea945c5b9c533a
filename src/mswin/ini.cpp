#include "mswin/ini.h"

#include <winternl.h>

#include <climits>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include <kov/dialogs.h>

#include "fields/text_edits.h"
#include "mswin/context.h"
#include "runtime/file_name.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr size_t first_buffer_size = 256;

// Windows reports an answer that was cut as one character short of the buffer, or two for a list of texts.
template <typename Read>
std::string read_whole(Read read) {
    std::string text(first_buffer_size, '\0');
    for (;; text.resize(text.size() * 2)) {
        const size_t length = read(text.data(), static_cast<DWORD>(text.size()));
        if (length + 2 < text.size()) return text.substr(0, length);
    }
}

std::string read_profile(const char* section, const char* key, const char* fallback) {
    return read_whole([&](char* buffer, DWORD size) {
        return GetPrivateProfileStringA(section, key, fallback, buffer, size, mw_context().ini_file.c_str());
    });
}

// Every read used to open and parse the file again: start-up alone reads some eighty values. So each section is read
// whole once, and kept while the file keeps its size and its times of last writing and of last change. Changes, ours
// or another program's, are seen at the next read: the file system moves the time of change with every write, and
// with another file put in its place, even where the time of writing comes out as before (a copy that keeps its
// source's time). A file's time of writing is coarse (two seconds on FAT, which keeps no time of change), so a file
// written more lately than that is read a key at a time, as before.
struct FileStamp {
    LARGE_INTEGER written{};
    LARGE_INTEGER changed{};
    LARGE_INTEGER size{};
    bool is_known = true;  // false while another program holds the file so that it cannot be asked
    bool operator==(const FileStamp& other) const {
        return written.QuadPart == other.written.QuadPart && changed.QuadPart == other.changed.QuadPart &&
               size.QuadPart == other.size.QuadPart && is_known == other.is_known;
    }
};

constexpr int64_t ticks_per_second = 10'000'000;  // of a file time
constexpr int64_t settled_ticks = 2 * ticks_per_second;

// Whether a change within the same tick of the file's time can no longer come.
bool is_settled(const std::optional<FileStamp>& stamp) {
    if (!stamp) return true;
    if (!stamp->is_known) return false;
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    const ULARGE_INTEGER ticks{{now.dwLowDateTime, now.dwHighDateTime}};
    return static_cast<int64_t>(ticks.QuadPart) >= stamp->written.QuadPart + settled_ticks;
}

// The system's name of a file ("\\??\\C:\\..."), which names it without opening it.
std::wstring system_name(const std::string& path) {
    std::wstring wide(path.size() + 1, L'\0');
    wide.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), static_cast<int>(wide.size()))));
    if (wide.empty()) return {};
    // Asked with no room, it answers the room that the name takes.
    std::wstring full(GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr), L'\0');
    const DWORD length =
        full.empty() ? 0 : GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0 || length >= full.size()) return {};
    full.resize(length);
    if (full.starts_with(L"\\\\?\\")) return L"\\??\\" + full.substr(4);
    if (full.starts_with(L"\\\\")) return L"\\??\\UNC\\" + full.substr(2);
    return L"\\??\\" + full;
}

// None while the file does not exist. A name without a directory stands for a file in the Windows directory. The
// file is asked by its name, in one call into the system: that lets every other program read, write, rename and
// delete it meanwhile, and costs less than opening it and asking the open file, which start-up would do for every
// value it reads.
std::optional<FileStamp> stamp_of(const std::string& file) {
    using QueryByName = LONG(WINAPI*)(POBJECT_ATTRIBUTES, PFILE_NETWORK_OPEN_INFORMATION);
    constexpr LONG name_not_found = static_cast<LONG>(0xC0000034);
    constexpr LONG path_not_found = static_cast<LONG>(0xC000003A);
    static const auto query_by_name = reinterpret_cast<QueryByName>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("ntdll.dll"), "NtQueryFullAttributesFile")));

    std::string path = file;
    if (path.find_first_of("\\/") == std::string::npos) {
        char windows_directory[MAX_PATH] = "";
        GetWindowsDirectoryA(windows_directory, MAX_PATH);
        path = std::string(windows_directory) + "\\" + path;
    }
    std::wstring name = system_name(path);
    if (!query_by_name || name.empty() || name.size() * sizeof(wchar_t) > USHRT_MAX - sizeof(wchar_t))
        return FileStamp{.is_known = false};
    UNICODE_STRING counted{.Length = static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                           .MaximumLength = static_cast<USHORT>(name.size() * sizeof(wchar_t)),
                           .Buffer = name.data()};
    OBJECT_ATTRIBUTES attributes{
        .Length = sizeof attributes, .ObjectName = &counted, .Attributes = OBJ_CASE_INSENSITIVE};
    FILE_NETWORK_OPEN_INFORMATION found{};
    const LONG status = query_by_name(&attributes, &found);
    if (status == name_not_found || status == path_not_found) return std::nullopt;
    if (status < 0) return FileStamp{.is_known = false};
    return FileStamp{found.LastWriteTime, found.ChangeTime, found.EndOfFile};
}

struct CaselessLess {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const { return rt_compare_caseless(a, b) < 0; }
};

// Windows gives at most this much of a section; a longer one is read a key at a time.
constexpr size_t longest_section = 32767;

// A section's lines as Windows gives them.
struct Section {
    std::vector<std::string> lines;
    bool whole = true;
};

struct ProfileCache {
    std::string file;
    std::optional<FileStamp> stamp;
    std::map<std::string, Section, CaselessLess> sections;
};

ProfileCache& profile_cache() { return immortal<ProfileCache>(); }

// Null while the file is not settled.
const Section* cached_section(const char* name) {
    ProfileCache& cache = profile_cache();
    const std::string& file = mw_context().ini_file;
    const std::optional<FileStamp> stamp = stamp_of(file);
    if (cache.file != file || cache.stamp != stamp) {
        // Some versions of Windows keep a copy of their own while the file's time of writing stays: it is dropped.
        if (cache.file == file) WritePrivateProfileStringA(nullptr, nullptr, nullptr, file.c_str());
        cache = {file, stamp, {}};
    }
    if (!is_settled(stamp)) return nullptr;
    if (const auto found = cache.sections.find(std::string_view(name)); found != cache.sections.end())
        return &found->second;

    const std::string lines = read_whole(
        [&](char* buffer, DWORD size) { return GetPrivateProfileSectionA(name, buffer, size, file.c_str()); });
    Section section{.whole = lines.size() + 2 < longest_section};
    for (size_t start = 0; start < lines.size(); start += section.lines.back().size() + 1)
        section.lines.emplace_back(&lines[start]);
    return &cache.sections.emplace(name, std::move(section)).first->second;
}

// A key's value as GetPrivateProfileString gives it, from the first line of the key; none without such a line. What
// Windows may read otherwise (a line without an equals sign, a quoted value, a comment) is left to Windows itself.
enum class Found { value, absent, ask_windows };

// Windows trims a section or key name asked for with blanks around it when it reads one key, not a whole section.
bool has_outer_blanks(std::string_view name) { return trim(name).size() != name.size(); }

Found find_value(const char* section, std::string_view key, std::string& value) {
    constexpr std::string_view quotes = "\"'";
    constexpr char comment = ';';  // such lines are left out of a section, but found as keys
    const bool windows_alone = key.starts_with(comment) || has_outer_blanks(key) || has_outer_blanks(section);
    const Section* lines = windows_alone ? nullptr : cached_section(section);
    if (!lines || !lines->whole) return Found::ask_windows;
    for (const std::string& line : lines->lines) {
        const size_t equals = line.find('=');
        if (!equals_caseless(trim(std::string_view(line).substr(0, equals)), key)) continue;
        if (equals == std::string::npos) return Found::ask_windows;
        value = trim(std::string_view(line).substr(equals + 1));
        return !value.empty() && quotes.find(value.front()) != std::string_view::npos ? Found::ask_windows
                                                                                      : Found::value;
    }
    return Found::absent;
}

std::string read_value(const char* section, const char* key, const char* fallback) {
    std::string value;
    switch (find_value(section, key, value)) {
        case Found::value: return value;
        // Windows drops a default's trailing blanks.
        case Found::absent: return std::string(val_unjustify(text_view(fallback), false));
        case Found::ask_windows: break;
    }
    return read_profile(section, key, fallback);
}

}  // namespace

std::string mw_ini_get(const char* section, const char* key, const char* fallback) {
    std::string value = key ? read_value(section, key, fallback) : read_profile(section, key, fallback);
    if (key && !mw_setting_fits(std::string("[") + section + "] " + key, value)) return fallback ? fallback : "";
    return value;
}

bool mw_setting_fits(std::string_view setting, std::string_view value) {
    if (value.size() <= max_setting_length) return true;
    auto& reported = immortal<std::set<std::string, std::less<>>>();
    if (reported.insert(std::string(setting)).second) {
        const std::string text =
            format_text("The setting %s is too long: it has %d characters, and at most %d are allowed.", setting,
                        value.size(), max_setting_length);
        sm_err_print(text.c_str(), 1);
    }
    return false;
}

std::vector<std::string> mw_ini_keys(const char* section) {
    const std::string list = read_profile(section, nullptr, "");
    std::vector<std::string> keys;
    for (size_t start = 0; start < list.size(); start += keys.back().size() + 1) keys.emplace_back(&list[start]);
    return keys;
}

void mw_ini_put(const char* section, const char* key, const std::string& value) {
    WritePrivateProfileStringA(section, key, value.c_str(), mw_context().ini_file.c_str());
    // The file's time may not change within its resolution.
    profile_cache() = {};
}

std::string mw_ini_base_name() {
    std::string_view name = base_name(mw_context().ini_file);
    constexpr std::string_view extension = ".ini";
    if (name.size() >= extension.size() && equals_caseless(name.substr(name.size() - extension.size()), extension))
        name.remove_suffix(extension.size());
    return std::string(name);
}

bool mw_option_begins_with(const char* key, std::string_view lower_case_letters, const char* fallback) {
    const std::string value = mw_ini_get(ini_options, key, fallback);
    return !value.empty() && lower_case_letters.find(to_lower(value.front())) != std::string_view::npos;
}

}  // namespace kov
