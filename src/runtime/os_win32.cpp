#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <utility>

#include "long_paths/long_paths_win32.h"
#include "runtime/file_name.h"
#include "runtime/os.h"
#include "runtime/os_win32_calls.h"
#include "runtime/scope_guard.h"

namespace kov::os {
namespace {

HANDLE handle_of(std::FILE* file) { return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file))); }

// Calls `fill(buffer, size)`, which answers the length written, with larger buffers until the text surely fits.
template <typename Fill>
std::string fetch_text(Fill fill) {
    for (std::string text(MAX_PATH, '\0');; text.resize(text.size() * 2)) {
        const DWORD length = fill(text.data(), static_cast<DWORD>(text.size()));
        if (length + 2 < text.size()) return text.substr(0, length);
    }
}

// Under Wine a folder that no drive shows comes as its host name in the long form, \\?\unix\..., but the system's
// answer of the current folder or of a program's file loses the prefix; a path answered without a drive or a share
// is such a one.
std::string with_long_form_kept(std::string path) {
    if (!path.empty() && !is_absolute_path(path)) path.insert(0, long_form_prefix);
    return path;
}

// Made with a handle that lets others delete the file while it is open.
int create_deletable(const std::string& path) {
    const HANDLE file = CreateFileW(system_path(path).c_str(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return -1;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), 0);
    if (descriptor < 0) CloseHandle(file);
    return descriptor;
}

// Windows locks bind readers too, so the byte that writers lock lies far beyond any data.
OVERLAPPED writers_byte() {
    OVERLAPPED place{};
    place.OffsetHigh = MAXLONG;
    return place;
}

}  // namespace

File open_file(const std::string& path, const char* mode) {
    // "N": programs that we start must not inherit the file and keep it open.
    if (path.empty()) return nullptr;
    const std::string flags = std::string(mode) + "N";
    return File(_wfsopen(system_path(path).c_str(), std::wstring(flags.begin(), flags.end()).c_str(), _SH_DENYNO));
}

File create_new_file(const std::string& path, WhileOpen others) {
    const int descriptor = others == WhileOpen::deletable
                               ? create_deletable(path)
                               : _wopen(system_path(path).c_str(),
                                        _O_CREAT | _O_EXCL | _O_RDWR | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
    if (descriptor < 0) return nullptr;
    File file(_fdopen(descriptor, "w+b"));
    if (!file) _close(descriptor);
    return file;
}
// A kept file is made by _wopen, which shares it for reading and writing only: nobody deletes it while it is open.
bool kept_files_may_go_while_open() { return false; }

bool seek(std::FILE* file, int64_t offset, int whence) { return _fseeki64(file, offset, whence) == 0; }
int64_t tell(std::FILE* file) { return _ftelli64(file); }
bool truncate(std::FILE* file, int64_t length) { return _chsize_s(_fileno(file), length) == 0; }
bool sync(std::FILE* file) { return FlushFileBuffers(handle_of(file)); }
bool sync_names(std::FILE* file, const std::string&) { return FlushFileBuffers(handle_of(file)); }

struct CommitHandle {
    HANDLE file;
};
void CommitHandleCloser::operator()(CommitHandle* handle) const {
    CloseHandle(handle->file);
    delete handle;
}
OwnCommitHandle open_commit_handle(std::FILE* file) {
    // A handle of its own: the requests on one synchronous handle wait for each other, so a commit through the
    // stream's handle would hold up the stream's writes.
    const HANDLE own =
        ReOpenFile(handle_of(file), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
    return OwnCommitHandle(own == INVALID_HANDLE_VALUE ? nullptr : new CommitHandle{own});
}
bool commit(CommitHandle& handle) { return FlushFileBuffers(handle.file); }
int64_t file_size(std::FILE* file) { return _filelengthi64(_fileno(file)); }

std::optional<FileStamp> file_stamp(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(system_path(path).c_str(), GetFileExInfoStandard, &data)) return std::nullopt;
    const auto ticks = [](const FILETIME& time) {
        return static_cast<int64_t>((static_cast<uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime);
    };
    return FileStamp{.accessed = ticks(data.ftLastAccessTime),
                     .modified = ticks(data.ftLastWriteTime),
                     .attributes = data.dwFileAttributes};
}
bool restamp(std::FILE* file, const FileStamp& stamp) {
    if (std::fflush(file) != 0) return false;
    // Times of 0 are left as they are.
    FILE_BASIC_INFO basic{};
    basic.LastAccessTime.QuadPart = stamp.accessed;
    basic.LastWriteTime.QuadPart = stamp.modified;
    basic.FileAttributes = stamp.attributes == 0 ? FILE_ATTRIBUTE_NORMAL : stamp.attributes;
    return SetFileInformationByHandle(handle_of(file), FileBasicInfo, &basic, sizeof basic);
}

bool lock_for_writing(std::FILE* file, bool lock) {
    OVERLAPPED place = writers_byte();
    if (lock) return LockFileEx(handle_of(file), LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &place);
    return UnlockFileEx(handle_of(file), 0, 1, 0, &place);
}
bool try_lock_for_writing(std::FILE* file) {
    OVERLAPPED place = writers_byte();
    return LockFileEx(handle_of(file), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &place);
}
std::optional<FileIdentity> file_identity(std::FILE* file) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (!GetFileInformationByHandle(handle_of(file), &information)) return std::nullopt;
    // Some network file systems give their files no index.
    if (information.nFileIndexHigh == 0 && information.nFileIndexLow == 0) return std::nullopt;
    return FileIdentity{
        .volume = information.dwVolumeSerialNumber,
        .index = static_cast<uint64_t>(information.nFileIndexHigh) << 32 | information.nFileIndexLow,
    };
}

bool rename_over(const std::string& from, const std::string& to) {
    return MoveFileExW(system_path(from).c_str(), system_path(to).c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
}
bool delete_file(const std::string& path) { return DeleteFileW(system_path(path).c_str()); }
ReplaceCalls& replace_calls_in_use() {
    static ReplaceCalls calls{
        .replace =
            [](const std::string& replaced, const std::string& replacement, const std::string& backup) {
                return ReplaceFileW(system_path(replaced).c_str(), system_path(replacement).c_str(),
                                    system_path(backup).c_str(), REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr,
                                    nullptr) != FALSE;
            },
        .move = rename_over,
    };
    return calls;
}

Replacement replace_keeping(const std::string& from, const std::string& to) {
    using Outcome = Replacement::Outcome;
    constexpr DWORD carried = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                              FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    const ReplaceCalls& calls = replace_calls_in_use();
    // Full names: not every system takes relative ones here.
    const std::string target = full_path(to);
    const std::string incoming = full_path(from);
    const std::wstring target_name = system_path(target);
    WIN32_FILE_ATTRIBUTE_DATA standing{};
    const bool stood = GetFileAttributesExW(target_name.c_str(), GetFileExInfoStandard, &standing);
    const DWORD kept = stood ? standing.dwFileAttributes : INVALID_FILE_ATTRIBUTES;
    const bool stood_empty = stood && standing.nFileSizeHigh == 0 && standing.nFileSizeLow == 0;
    // A file that another program holds open is not given up: asked first, since a replacement that fails on it may
    // leave a file of the system's own beside it.
    const HANDLE held = CreateFileW(target_name.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (held != INVALID_HANDLE_VALUE)
        CloseHandle(held);
    else if (GetLastError() == ERROR_SHARING_VIOLATION)
        return {Outcome::held};

    const auto has_file = [](const std::string& path) { return path_kind(path) == PathKind::file; };
    const auto carry_attributes = [&] {
        // Not every system carries the attributes over, and a rename never does.
        if (kept != INVALID_FILE_ATTRIBUTES && (GetFileAttributesW(target_name.c_str()) & carried) != (kept & carried))
            SetFileAttributesW(target_name.c_str(), (kept & carried) != 0 ? kept & carried : FILE_ATTRIBUTE_NORMAL);
        return Replacement{Outcome::replaced};
    };
    // Where no file stands yet, the name alone is taken; and so where no name can be made for the old file.
    std::optional<NewFile> backup;
    if (has_file(target)) backup = create_unique_file(directory_part(target), "tmp");
    if (!backup) return calls.move(incoming, target) ? carry_attributes() : Replacement{Outcome::refused};
    backup->file.reset();
    const std::string& old_name = backup->path;
    // The old file stands under a name of its own until the new one has taken its name, so that it can be put back.
    if (calls.replace(target, incoming, old_name)) {
        remove_file(old_name);
        return carry_attributes();
    }
    // The system may have stopped anywhere: what stands where tells how far it came.
    if (has_file(target)) {
        // The new file has the name after all, or the old one never went (a file system that knows no replacing):
        // then the name alone is taken.
        remove_file(old_name);
        return !has_file(incoming) || calls.move(incoming, target) ? carry_attributes() : Replacement{Outcome::refused};
    }
    if (has_file(incoming) && calls.move(incoming, target)) {
        remove_file(old_name);
        return carry_attributes();
    }
    if (!has_file(old_name)) return {Outcome::stranded, old_name};
    // The name holds the empty file made for it, not the old one, where another program deleted that meanwhile: then
    // nothing takes the target's name, unless the old file was empty too.
    WIN32_FILE_ATTRIBUTE_DATA left{};
    const bool left_empty = GetFileAttributesExW(system_path(old_name).c_str(), GetFileExInfoStandard, &left) &&
                            left.nFileSizeHigh == 0 && left.nFileSizeLow == 0;
    if (left_empty && !stood_empty) {
        remove_file(old_name);
        return {Outcome::refused};
    }
    if (calls.move(old_name, target)) return {Outcome::refused};
    return {Outcome::stranded, old_name};
}

bool same_file(const std::string& one, const std::string& other) {
    const auto identify = [](const std::string& path, BY_HANDLE_FILE_INFORMATION& information) {
        const HANDLE file =
            CreateFileW(system_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) return false;
        const ScopeExit close([file] { CloseHandle(file); });
        return GetFileInformationByHandle(file, &information) != FALSE;
    };
    BY_HANDLE_FILE_INFORMATION first{};
    BY_HANDLE_FILE_INFORMATION second{};
    if (!identify(one, first) || !identify(other, second)) return false;
    // Some network file systems give their files no index.
    if (first.nFileIndexHigh == 0 && first.nFileIndexLow == 0) {
        return lstrcmpiA(full_path(one).c_str(), full_path(other).c_str()) == 0;
    }
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber && first.nFileIndexHigh == second.nFileIndexHigh &&
           first.nFileIndexLow == second.nFileIndexLow;
}

uint32_t name_count(const std::string& path) {
    const HANDLE file =
        CreateFileW(system_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    const ScopeExit close([file] { CloseHandle(file); });
    // The count alone: the whole information also asks the volume's driver for its serial number, which costs more
    // than the rest.
    FILE_STANDARD_INFO standard{};
    return GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) ? standard.NumberOfLinks
                                                                                            : 0;
}

PathKind path_kind(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(system_path(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return PathKind::missing;
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? PathKind::directory : PathKind::file;
}

std::optional<std::vector<DirectoryEntry>> list_directory(const std::string& path) {
    std::vector<DirectoryEntry> entries;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(system_path(join_path(path, "*")).c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return entries;  // the root of an empty drive
        return std::nullopt;
    }
    const ScopeExit close([&] { FindClose(search); });
    do {
        entries.push_back({code_page_text(found.cFileName), (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
    } while (FindNextFileW(search, &found));
    return entries;
}

std::optional<std::string> current_directory() {
    std::string path = fetch_text([](char* buffer, DWORD size) { return GetCurrentDirectoryA(size, buffer); });
    if (path.empty()) return std::nullopt;
    return with_long_form_kept(std::move(path));
}

bool change_directory(const std::string& path) { return SetCurrentDirectoryW(system_path(path).c_str()); }

std::string full_path(const std::string& path) {
    // The system's own resolution takes the prefix of a current folder in the long form away.
    if (const std::optional<std::string> directory = current_directory()) {
        if (std::optional<std::string> full = full_path_in_long_form(*directory, path)) return *std::move(full);
    }
    const std::wstring asked = system_path(path);
    const std::optional<std::wstring> full =
        sized_answer([&](wchar_t* room, DWORD size) { return GetFullPathNameW(asked.c_str(), size, room, nullptr); });
    return full ? path_as_asked(*full, path) : path;
}

std::string final_path(const std::string& path) {
    const HANDLE file =
        CreateFileW(system_path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (file == INVALID_HANDLE_VALUE) return full_path(path);
    const ScopeExit close([file] { CloseHandle(file); });
    const std::string found = fetch_text([file](char* buffer, DWORD size) {
        const DWORD length = GetFinalPathNameByHandleA(file, buffer, size, FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
        // Too small a buffer is answered with the size needed.
        return length < size ? length : size;
    });
    // The system gives the path in its long form.
    if (found.starts_with(long_form_share_prefix)) return "\\\\" + found.substr(long_form_share_prefix.size());
    // A host folder that no drive shows (Wine's \\?\unix\...) has no shorter name.
    if (found.starts_with(long_form_prefix) && is_absolute_path(found.substr(long_form_prefix.size()))) {
        return found.substr(long_form_prefix.size());
    }
    return found.empty() ? full_path(path) : found;
}

namespace {

// The long form of a path that exists; empty where it does not.
std::string long_form_of(const std::string& path) {
    const std::wstring asked = system_path(path);
    const std::optional<std::wstring> found =
        sized_answer([&](wchar_t* room, DWORD size) { return GetLongPathNameW(asked.c_str(), room, size); });
    return found ? path_as_asked(*found, path) : std::string();
}

std::string utf8_of(std::wstring_view wide) {
    std::string text(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()),
                                                             nullptr, 0, nullptr, nullptr)),
                     '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), text.data(),
                        static_cast<int>(text.size()), nullptr, nullptr);
    return text;
}

}  // namespace

namespace {

std::string long_form_of_full(const std::string& full) {
    if (std::string found = long_form_of(full); !found.empty()) return found;
    // A name that no file has yet: its folder's long form, with the name as it is written.
    const std::string folder(directory_part(full));
    if (folder.empty() || folder.size() == full.size()) return full;
    const std::string found = long_form_of(folder);
    return found.empty() ? full : join_path(found, base_name(full));
}

std::string compared_form_of_long(const std::string& long_form) {
    // The system's capitals, as its case-blind ordinal comparison of names takes them, in no language's way.
    const std::wstring written = wide_text(long_form);
    if (written.empty()) return {};
    const int length = LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, written.data(),
                                     static_cast<int>(written.size()), nullptr, 0, nullptr, nullptr, 0);
    std::wstring capitals(static_cast<size_t>(std::max(length, 0)), L'\0');
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, written.data(), static_cast<int>(written.size()),
                  capitals.data(), length, nullptr, nullptr, 0);
    return utf8_of(capitals.empty() ? written : capitals);
}

}  // namespace

namespace {

// Whether two names are one, as the file system compares them: ordinal, whatever the capitals.
bool same_name(std::string_view one, std::string_view other) {
    const std::wstring wide_one = wide_text(one);
    const std::wstring wide_other = wide_text(other);
    return CompareStringOrdinal(wide_one.data(), static_cast<int>(wide_one.size()), wide_other.data(),
                                static_cast<int>(wide_other.size()), TRUE) == CSTR_EQUAL;
}

// The long names of the files that a folder, written as a path's beginning is (possibly empty), holds under names
// that begin with `start`; none where the folder cannot be read so, or where a name is not one of the code page's.
std::optional<std::vector<std::string>> file_names_starting(std::string_view folder, std::string_view start) {
    std::vector<std::string> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(system_path(std::string(folder) + std::string(start) + "*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) {
        if (GetLastError() == ERROR_FILE_NOT_FOUND) return names;
        return std::nullopt;
    }
    const ScopeExit close([&] { FindClose(search); });
    do {
        std::string name = code_page_text(found.cFileName);
        if (name.find('?') != std::string::npos) return std::nullopt;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0) names.push_back(std::move(name));
    } while (FindNextFileW(search, &found));
    return names;
}

// A name that a listing does not answer as a look-up would: one that may be a pattern's, or a file's short name.
bool looked_up_alone(std::string_view name) {
    constexpr size_t short_stem = 8, short_extension = 3;
    const size_t dot = name.find('.');
    const bool may_be_short = dot == std::string_view::npos
                                  ? name.size() <= short_stem
                                  : dot <= short_stem && name.size() - dot - 1 <= short_extension &&
                                        name.find('.', dot + 1) == std::string_view::npos;
    return name.empty() || may_be_short || name.find_first_of("*?<>\"") != std::string_view::npos;
}

// The paths of one folder, as written, that one listing answers, and the start that all their names share.
struct ListedTogether {
    std::string_view folder;
    std::string_view start;
    std::vector<size_t> paths;
};

// From the first path not looked at yet, every other of its folder not looked at yet: each marked looked at, and each
// that a listing does not answer looked up alone on the way.
ListedTogether folder_from(const std::vector<std::string>& paths, size_t first, std::vector<bool>& looked,
                           std::vector<bool>& is_file) {
    ListedTogether together{.folder = directory_part(paths[first])};
    for (size_t index = first; index < paths.size(); ++index) {
        const std::string_view name = base_name(paths[index]);
        if (looked[index] || directory_part(paths[index]) != together.folder) continue;
        looked[index] = true;
        if (looked_up_alone(name)) {
            is_file[index] = path_kind(paths[index]) == PathKind::file;
            continue;
        }
        if (together.paths.empty()) together.start = name;
        together.paths.push_back(index);
        together.start = together.start.substr(
            0, static_cast<size_t>(std::ranges::mismatch(together.start, name).in1 - together.start.begin()));
    }
    return together;
}

// Marks which of the folder's paths name a file, by one listing, or by a look-up each where the folder cannot be
// listed so.
void mark_listed(const std::vector<std::string>& paths, const ListedTogether& together, std::vector<bool>& is_file) {
    const std::optional<std::vector<std::string>> names = file_names_starting(together.folder, together.start);
    for (const size_t index : together.paths) {
        const auto listed = [&](const std::string& listed_name) {
            return same_name(listed_name, base_name(paths[index]));
        };
        is_file[index] = names ? std::ranges::any_of(*names, listed) : path_kind(paths[index]) == PathKind::file;
    }
}

}  // namespace

// A name that is not there costs some systems a read of its folder through, so the paths of one folder, as written,
// are looked for in one listing of the long names that begin as all of theirs do, compared as the file system
// compares them.
std::vector<std::string> files_among(std::vector<std::string> paths) {
    std::vector<bool> is_file(paths.size());
    std::vector<bool> looked(paths.size());
    for (size_t first = 0; first < paths.size(); ++first) {
        if (looked[first]) continue;
        const ListedTogether together = folder_from(paths, first, looked, is_file);
        if (!together.paths.empty()) mark_listed(paths, together, is_file);
    }
    std::vector<std::string> files;
    for (size_t index = 0; index < paths.size(); ++index)
        if (is_file[index]) files.push_back(std::move(paths[index]));
    return files;
}

std::string long_path(const std::string& path) { return long_form_of_full(full_path(path)); }
std::string compared_path(const std::string& path) { return compared_form_of_long(long_path(path)); }

PathForms path_forms(const std::string& path) {
    PathForms forms{.full = full_path(path)};
    forms.long_form = long_form_of_full(forms.full);
    forms.compared = compared_form_of_long(forms.long_form);
    return forms;
}

// The system names a device, whatever folder or extension it is given with, in its device space.
bool is_device(const std::string& path) { return !path.empty() && full_path(path).starts_with("\\\\.\\"); }

std::string temporary_directory() {
    return fetch_text([](char* buffer, DWORD size) { return GetTempPathA(size, buffer); });
}

std::string program_directory() {
    return std::string(directory_part(with_long_form_kept(
        fetch_text([](char* buffer, DWORD size) { return GetModuleFileNameA(nullptr, buffer, size); }))));
}

uint32_t process_id() { return GetCurrentProcessId(); }
uint32_t tick_count() { return GetTickCount(); }
void sleep(int milliseconds) { Sleep(static_cast<DWORD>(milliseconds)); }

bool launch(const std::string& command) {
    std::string line = command;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
        return false;
    }
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

void set_environment(const std::string& name, const std::string& value) { _putenv((name + "=" + value).c_str()); }

std::optional<std::string> ini_value(const std::string& section, const std::string& key, const std::string& file) {
    constexpr const char* missing = "\x01";
    std::string value = fetch_text([&](char* buffer, DWORD size) {
        return GetPrivateProfileStringA(section.c_str(), key.c_str(), missing, buffer, size, file.c_str());
    });
    if (value == missing) return std::nullopt;
    return value;
}

void* load_module(const std::string& name) { return LoadLibraryW(system_path(name).c_str()); }
void* module_entry(void* module, const std::string& name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name.c_str()));
}
std::string module_path(void* module) {
    return fetch_text(
        [module](char* buffer, DWORD size) { return GetModuleFileNameA(static_cast<HMODULE>(module), buffer, size); });
}
void unload_module(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }
int last_error() { return static_cast<int>(GetLastError()); }
void set_last_error(int error) { SetLastError(static_cast<DWORD>(error)); }

CodePage code_page() {
    CodePage page{};
    for (size_t i = 0; i < page.alpha.size(); ++i) {
        const char c = static_cast<char>(i);
        char upper = c, lower = c;
        CharUpperBuffA(&upper, 1);
        CharLowerBuffA(&lower, 1);
        page.alpha[i] = IsCharAlphaA(c);
        page.upper[i] = IsCharUpperA(c);
        page.lower[i] = IsCharLowerA(c);
        page.to_upper[i] = static_cast<unsigned char>(page.lower[i] ? upper : c);
        page.to_lower[i] = static_cast<unsigned char>(page.upper[i] ? lower : c);
    }
    return page;
}

std::optional<std::array<char32_t, 256>> code_page_characters(unsigned code_page) {
    const UINT page = code_page != 0 ? code_page : GetACP();
    if (!IsValidCodePage(page)) return std::nullopt;
    std::array<char32_t, 256> characters{};
    for (size_t c = 0; c < characters.size(); ++c) {
        const char byte = static_cast<char>(c);
        wchar_t wide = 0;
        if (MultiByteToWideChar(page, MB_ERR_INVALID_CHARS, &byte, 1, &wide, 1) == 1) characters[c] = wide;
    }
    return characters;
}

std::u32string plain_letters(char32_t character) {
    constexpr int room = 16;
    constexpr char32_t last_of_one_unit = 0xFFFF;
    if (character > last_of_one_unit) return std::u32string(1, character);
    const auto alone = static_cast<wchar_t>(character);
    std::array<wchar_t, room> expanded{}, decomposed{};
    int length = FoldStringW(MAP_EXPAND_LIGATURES, &alone, 1, expanded.data(), room);
    if (length <= 0) {
        expanded[0] = alone;
        length = 1;
    }
    length = FoldStringW(MAP_COMPOSITE, expanded.data(), length, decomposed.data(), room);
    std::array<WORD, room> kinds{};
    if (length <= 0 || !GetStringTypeW(CT_CTYPE3, decomposed.data(), length, kinds.data()))
        return std::u32string(1, character);
    std::wstring letters;
    for (int n = 0; n < length; ++n) {
        if (!(kinds[n] & C3_NONSPACING)) letters += decomposed[n];
    }
    CharLowerBuffW(letters.data(), static_cast<DWORD>(letters.size()));
    return std::u32string(letters.begin(), letters.end());
}

}  // namespace kov::os
