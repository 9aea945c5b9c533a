#include "kovrun/file_functions.h"

#include <windows.h>

#include <direct.h>

#include <cerrno>
#include <string>
#include <vector>

#include <kov/fields.h>

#include "long_paths/long_paths_win32.h"
#include "runtime/format.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "screen/messages/message_display.h"

namespace kov {
namespace {

struct FoundEntry {
    std::string name;
    DWORD attributes;
};

std::string with_separator(std::string_view directory) {
    return std::string(directory) + (directory.ends_with('/') ? "" : "/");
}

std::vector<FoundEntry> find_entries(std::string_view directory) {
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(system_path(with_separator(directory) + "*.*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return {};
    const ScopeExit close([search] { FindClose(search); });

    std::vector<FoundEntry> entries;
    do {
        if (std::wstring_view(found.cFileName) != L".")
            entries.push_back({code_page_text(found.cFileName), found.dwFileAttributes});
    } while (FindNextFileW(search, &found));
    return entries;
}

// Where the first directory that can be created ends: after a drive, or the first part of any other path, there is
// nothing to create yet.
size_t first_prefix_end(std::string_view path) {
    const bool has_drive = path.size() >= 2 && path[1] == ':';
    size_t start = path.find_first_not_of('/', has_drive ? 2 : 0);
    if (path.starts_with("//")) start = path.find_first_not_of('/', path.find('/', start));  // past the server
    return path.find('/', start);
}

// 0, or the error number of the first directory that neither exists nor can be created.
int create_path(const std::string& path) {
    const auto create = [](const std::string& directory) {
        return _wmkdir(system_path(directory).c_str()) == 0 ? 0 : errno;
    };
    for (size_t end = first_prefix_end(path); end != std::string::npos; end = path.find('/', end + 1)) {
        const int error = create(path.substr(0, end));
        if (error != 0 && error != EEXIST && error != EACCES) return error;
    }
    const int error = create(path);
    return error == EEXIST ? 0 : error;
}

}  // namespace

int app_list_folders(const char* directory, const char* target) {
    const std::string prefix(text_view(directory));
    int occurrence = 0;
    for (const auto& [name, attributes] : find_entries(prefix)) {
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) sm_i_putfield(target, ++occurrence, (prefix + name).c_str());
    }
    return 0;
}

int app_list_files(const char* directory, const char* target) {
    const std::string prefix = with_separator(text_view(directory));
    int occurrence = 0;
    for (const auto& [name, attributes] : find_entries(prefix)) {
        if (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN)) continue;
        sm_i_putfield(target, ++occurrence, (prefix + name).c_str());
    }
    return 0;
}

int app_make_directories(const char* path) {
    const int error = create_path(std::string(text_view(path)));
    if (error == 0) return 0;
    msg_show(format_text("Error %d creating directory: %s. Please call support for help.", error, path));
    return -1;
}

}  // namespace kov
