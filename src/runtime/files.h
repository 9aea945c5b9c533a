// Disk files and directories. Every path may hold "$ZAVOZI", which stands for the base directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

enum class OpenMode {
    read_text,      // "r"
    read,           // "rb"
    write_text,     // "w"
    write,          // "wb"
    append_text,    // "a"
    append,         // "ab"
    update,         // "r+b"
    create_update,  // "w+b"
    append_update,  // "a+b"
};

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string expand_path(std::string_view path);

// Opens with shared access; null on failure.
File rt_fopen(std::string_view path, OpenMode mode);
// For a caller that must know whether the last bytes were written. 0 on success, like the three after it.
int rt_fclose(File file);
int rt_fseek(std::FILE* file, int64_t offset, int whence);
int rt_ftruncate(std::FILE* file, int64_t length);
// Flushes down to the disk: the data and the size, which a reader needs to find it again.
int rt_fsync(std::FILE* file);
int64_t rt_ftell(std::FILE* file);
// The size the file has on the disk, leaving the stream where it is; -1 when it cannot be told.
int64_t rt_file_size(std::FILE* file);

bool file_exists(std::string_view path);  // and is no directory
bool directory_exists(std::string_view path);
bool remove_file(std::string_view path);
// Replaces `to` when it exists.
bool rename_file(std::string_view from, std::string_view to);
std::optional<std::string> read_file(std::string_view path);
// Writes beside the file and then renames, so that a failure leaves the old contents.
bool replace_file(std::string_view path, std::string_view contents);
// The same with the bytes of the file `source`, read in pieces. False, and nothing beside the target, when the source
// cannot be read whole, the copy cannot be written whole, or both name one file.
bool replace_file_with_copy(std::string_view path, std::string_view source);

struct NewFile {
    std::string path;
    File file;  // open for update
};
// Whether others may delete a new file while it is open here. On POSIX they always may; on Windows a deletable
// file, once deleted, goes with the last handle on it, even when its holder never closes it (the program ends).
enum class WhileOpen { kept, deletable };
// Creates a file under a name that nothing in the directory has.
std::optional<NewFile> create_unique_file(std::string_view directory, std::string_view extension = {},
                                          WhileOpen others = WhileOpen::kept);
// Creates an empty file in the temporary directory, exclusively, and answers its path. The caller deletes it.
std::optional<std::string> create_temporary_file(std::string_view extension = {});
// The same, with the file left open, so that nothing can take its place before it is written.
std::optional<NewFile> open_temporary_file(std::string_view extension = {}, WhileOpen others = WhileOpen::kept);

// The current directory in a text of its own; none when it cannot be read.
std::optional<std::string> rt_getcwd_alloc();
std::string absolute_path(std::string_view path);

struct DirectoryEntry {
    std::string name;
    bool is_directory = false;
};
// The entries in the system's order, "." and ".." among them; nothing when the directory cannot be read.
std::optional<std::vector<DirectoryEntry>> read_directory(std::string_view path);

}  // namespace kov
