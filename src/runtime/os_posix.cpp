#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <ctime>

#include "runtime/file_name.h"
#include "runtime/os.h"
#include "runtime/text.h"

namespace kov::os {
namespace {

constexpr int milliseconds_per_second = 1000;
constexpr int nanoseconds_per_millisecond = 1000000;

void add_letter_pair(CodePage& page, int upper, int lower) {
    page.alpha[upper] = page.alpha[lower] = page.upper[upper] = page.lower[lower] = true;
    page.to_lower[upper] = static_cast<unsigned char>(lower);
    page.to_upper[lower] = static_cast<unsigned char>(upper);
}

}  // namespace

// "e": programs that we start must not inherit the file and keep it open, nor keep the locks of its opening.
File open_file(const std::string& path, const char* mode) {
    return File(path_kind(path) == PathKind::directory ? nullptr
                                                       : std::fopen(path.c_str(), (std::string(mode) + "e").c_str()));
}
File create_new_file(const std::string& path, WhileOpen) { return File(std::fopen(path.c_str(), "w+bxe")); }
bool kept_files_may_go_while_open() { return true; }
bool seek(std::FILE* file, int64_t offset, int whence) { return fseeko(file, offset, whence) == 0; }
int64_t tell(std::FILE* file) { return ftello(file); }
bool truncate(std::FILE* file, int64_t length) { return ftruncate(fileno(file), length) == 0; }
bool sync(std::FILE* file) { return fdatasync(fileno(file)) == 0; }
bool sync_names(std::FILE* file, const std::string& path) {
    if (!sync(file)) return false;
    const size_t separator = path.find_last_of('/');
    const std::string directory = separator == std::string::npos ? "." : path.substr(0, separator + 1);
    const int descriptor = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    const bool synced = fsync(descriptor) == 0;
    ::close(descriptor);
    return synced;
}

struct CommitHandle {
    int descriptor;
};
void CommitHandleCloser::operator()(CommitHandle* handle) const {
    ::close(handle->descriptor);
    delete handle;
}
OwnCommitHandle open_commit_handle(std::FILE* file) {
    const int descriptor = fcntl(fileno(file), F_DUPFD_CLOEXEC, 0);
    return OwnCommitHandle(descriptor < 0 ? nullptr : new CommitHandle{descriptor});
}
bool commit(CommitHandle& handle) { return fdatasync(handle.descriptor) == 0; }
int64_t file_size(std::FILE* file) {
    struct stat status {};
    return fstat(fileno(file), &status) == 0 ? static_cast<int64_t>(status.st_size) : -1;
}
std::optional<FileStamp> file_stamp(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return std::nullopt;
    constexpr int64_t per_second = 1'000'000'000;
    return FileStamp{.accessed = status.st_atim.tv_sec * per_second + status.st_atim.tv_nsec,
                     .modified = status.st_mtim.tv_sec * per_second + status.st_mtim.tv_nsec};
}
bool restamp(std::FILE* file, const FileStamp& stamp) {
    constexpr int64_t per_second = 1'000'000'000;
    const auto time_of = [](int64_t nanoseconds) {
        return timespec{.tv_sec = static_cast<time_t>(nanoseconds / per_second),
                        .tv_nsec = static_cast<long>(nanoseconds % per_second)};
    };
    const timespec times[] = {time_of(stamp.accessed), time_of(stamp.modified)};
    return std::fflush(file) == 0 && futimens(fileno(file), times) == 0;
}
bool lock_for_writing(std::FILE* file, bool lock) { return flock(fileno(file), lock ? LOCK_EX : LOCK_UN) == 0; }
bool try_lock_for_writing(std::FILE* file) { return flock(fileno(file), LOCK_EX | LOCK_NB) == 0; }
std::optional<FileIdentity> file_identity(std::FILE* file) {
    struct stat status {};
    if (fstat(fileno(file), &status) != 0) return std::nullopt;
    return FileIdentity{.volume = static_cast<uint64_t>(status.st_dev), .index = static_cast<uint64_t>(status.st_ino)};
}
bool rename_over(const std::string& from, const std::string& to) { return std::rename(from.c_str(), to.c_str()) == 0; }
bool delete_file(const std::string& path) { return std::remove(path.c_str()) == 0; }
Replacement replace_keeping(const std::string& from, const std::string& to) {
    // Where the rights cannot be set (a file system without them), the file still takes the place.
    struct stat replaced {};
    if (stat(to.c_str(), &replaced) == 0) chmod(from.c_str(), replaced.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO));
    // A rename takes the place at once, or leaves both files as they were.
    return {rename_over(from, to) ? Replacement::Outcome::replaced : Replacement::Outcome::refused};
}

bool same_file(const std::string& one, const std::string& other) {
    struct stat first {};
    struct stat second {};
    return stat(one.c_str(), &first) == 0 && stat(other.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
}

uint32_t name_count(const std::string& path) {
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? static_cast<uint32_t>(status.st_nlink) : 0;
}

PathKind path_kind(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return PathKind::missing;
    return S_ISDIR(status.st_mode) ? PathKind::directory : PathKind::file;
}

// Each name is looked up by itself, which costs no read of its folder.
std::vector<std::string> files_among(std::vector<std::string> paths) {
    std::erase_if(paths, [](const std::string& path) { return path_kind(path) != PathKind::file; });
    return paths;
}

std::optional<std::vector<DirectoryEntry>> list_directory(const std::string& path) {
    const std::unique_ptr<DIR, int (*)(DIR*)> directory(opendir(path.c_str()), closedir);
    if (!directory) return std::nullopt;
    std::vector<DirectoryEntry> entries;
    while (const dirent* const entry = readdir(directory.get())) {
        entries.push_back({entry->d_name, path_kind(join_path(path, entry->d_name)) == PathKind::directory});
    }
    return entries;
}

std::optional<std::string> current_directory() {
    char buffer[PATH_MAX];
    if (!getcwd(buffer, sizeof buffer)) return std::nullopt;
    return buffer;
}

bool change_directory(const std::string& path) { return chdir(path.c_str()) == 0; }

std::string full_path(const std::string& path) {
    char buffer[PATH_MAX];
    if (realpath(path.c_str(), buffer)) return buffer;
    return is_absolute_path(path) ? path : join_path(current_directory().value_or(""), path);
}

// The real path follows the links already.
std::string final_path(const std::string& path) { return full_path(path); }
// Names have no other forms, and their capitals count.
std::string long_path(const std::string& path) { return full_path(path); }
std::string compared_path(const std::string& path) { return full_path(path); }
PathForms path_forms(const std::string& path) {
    std::string full = full_path(path);
    return {full, full, full};
}

bool is_device(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) return false;
    return S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

std::string temporary_directory() {
    for (const char* const variable : {"TMP", "TEMP", "TMPDIR"}) {
        if (const char* const value = std::getenv(variable); value && *value) return value;
    }
    return "/tmp";
}

std::string program_directory() { return std::string(directory_part(full_path("/proc/self/exe"))); }

uint32_t process_id() { return static_cast<uint32_t>(getpid()); }

uint32_t tick_count() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint32_t>(now.tv_sec * milliseconds_per_second + now.tv_nsec / nanoseconds_per_millisecond);
}

void sleep(int milliseconds) {
    timespec rest{milliseconds / milliseconds_per_second,
                  milliseconds % milliseconds_per_second * nanoseconds_per_millisecond};
    while (nanosleep(&rest, &rest) != 0 && errno == EINTR) {
    }
}

bool launch(const std::string& command) {
    return !trim(command).empty() && std::system(("(" + command + ") &").c_str()) == 0;
}

void set_environment(const std::string& name, const std::string& value) { setenv(name.c_str(), value.c_str(), 1); }

std::optional<std::string> ini_value(const std::string& section, const std::string& key, const std::string& file) {
    const std::string contents = read_file(file).value_or("");
    bool in_section = false;
    for (const std::string_view untrimmed : split_lines(contents)) {
        const std::string_view line = trim(untrimmed);
        const size_t equals = line.find('=');
        if (line.starts_with('[')) {
            in_section = equals_caseless(trim(line.substr(1, line.find(']') - 1)), section);
        } else if (in_section && equals != std::string_view::npos &&
                   equals_caseless(trim(line.substr(0, equals)), key)) {
            const std::string_view value = trim(line.substr(equals + 1));
            const bool quoted = value.size() >= 2 && value.front() == '"' && value.back() == '"';
            return std::string(quoted ? value.substr(1, value.size() - 2) : value);
        }
    }
    return std::nullopt;
}

void* load_module(const std::string& name) {
    void* const module = name.empty() ? nullptr : dlopen(name.c_str(), RTLD_NOW);
    if (!module) errno = ENOENT;
    return module;
}
void* module_entry(void* module, const std::string& name) { return dlsym(module, name.c_str()); }
std::string module_path(void* module) {
    const link_map* map = nullptr;
    return dlinfo(module, RTLD_DI_LINKMAP, &map) == 0 ? full_path(map->l_name) : std::string();
}
void unload_module(void* module) { dlclose(module); }
int last_error() { return errno; }
void set_last_error(int error) { errno = error; }

// Windows-1252.
CodePage code_page() {
    constexpr int case_distance = 'a' - 'A';
    constexpr int first_accented = 0xC0, last_accented = 0xDE, multiplication_sign = 0xD7;
    constexpr int other_pairs[][2] = {{0x8A, 0x9A}, {0x8C, 0x9C}, {0x8E, 0x9E}, {0x9F, 0xFF}};
    constexpr int only_lower_case[] = {0x83, 0xAA, 0xB5, 0xBA, 0xDF};

    CodePage page{};
    for (size_t c = 0; c < page.to_upper.size(); ++c)
        page.to_upper[c] = page.to_lower[c] = static_cast<unsigned char>(c);
    for (int c = 'A'; c <= 'Z'; ++c) add_letter_pair(page, c, c + case_distance);
    for (int c = first_accented; c <= last_accented; ++c) {
        if (c != multiplication_sign) add_letter_pair(page, c, c + case_distance);
    }
    for (const auto& [upper, lower] : other_pairs) add_letter_pair(page, upper, lower);
    for (const int c : only_lower_case) page.alpha[c] = page.lower[c] = true;
    return page;
}

std::optional<std::array<char32_t, 256>> code_page_characters(unsigned code_page) {
    constexpr unsigned windows_1252 = 1252;
    constexpr unsigned first_of_its_own = 0x80;
    // Windows-1252 differs from Latin-1 in these alone; the five bytes that it leaves unused stand for themselves.
    constexpr char32_t its_own[] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                    0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    if (code_page != 0 && code_page != windows_1252) return std::nullopt;
    std::array<char32_t, 256> characters{};
    for (size_t c = 0; c < characters.size(); ++c) characters[c] = static_cast<char32_t>(c);
    for (size_t c = 0; c < std::size(its_own); ++c) characters[first_of_its_own + c] = its_own[c];
    return characters;
}

std::u32string plain_letters(char32_t character) { return std::u32string(1, character); }

}  // namespace kov::os
