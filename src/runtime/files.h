// Disk files and directories. Every path may hold "$ZAVOZI", which stands for the base directory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/non_copyable.h"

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
// As rt_fsync, and also the name by which the file at `path` was made or renamed, which a power failure could otherwise
// take back.
int rt_fsync_name(std::FILE* file, std::string_view path);
int64_t rt_ftell(std::FILE* file);
// The size the file has on the disk, leaving the stream where it is; -1 when it cannot be told.
int64_t rt_file_size(std::FILE* file);

bool file_exists(std::string_view path);  // and is no directory
// Whether the path names a device or a port ("NUL", "LPT1:"), which is neither a file nor a directory.
bool names_a_device(std::string_view path);
bool directory_exists(std::string_view path);
// A file only: a device or port, also one a link leads to, is never removed.
bool remove_file(std::string_view path);
// Replaces `to` when it exists.
bool rename_file(std::string_view from, std::string_view to);
std::optional<std::string> read_file(std::string_view path);
// Writes beside the file and then renames, so that a failure leaves the old contents (see DiskAccess::replace).
bool replace_file(std::string_view path, std::string_view contents);
// The file that one written beside and renamed takes the place of: the path itself, or the file a link leads to, also
// one that does not exist yet, so that the link stays. None where nothing may take the place of what the path leads
// to, which must then be written itself: a device or port, a file of more than one name (the others would keep the
// old contents), or links that lead round in a circle.
std::optional<std::string> replacement_target(std::string_view path);
// Writes `contents` over the whole of a file open for update on which nothing was read or written yet. When they do
// not fit (a full disk), the old contents stay, and where a write fails partway what it overwrote is put back; the
// answer is then false. Where even that cannot be done, the file at `path` is reported as damaged.
bool write_in_place(std::FILE* file, std::string_view contents, std::string_view path);
// The same for the file at `path`, which must exist.
bool write_file_in_place(std::string_view path, std::string_view contents);

// What writing to a file changes of it beside its bytes: its times, in the system's own units, and on Windows its
// attributes (the archive mark).
struct FileStamp {
    int64_t accessed = 0;
    int64_t modified = 0;
    uint32_t attributes = 0;
    bool operator==(const FileStamp&) const = default;
};

// Which file a name leads to: one identity for every name of a file, and another for a file that has taken the name
// since.
struct FileIdentity {
    uint64_t volume = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Gives a whole file written beside `place`, in its folder, that place: it takes the name and keeps what the system
// keeps of the file it replaces (attributes, access rights); into a file that another program holds open, and so
// keeps its name, it is copied instead. The file beside is gone afterwards, unless the user was told where it stands
// with the old one. False when `place` was not given the new contents; it then holds the old ones.
bool put_in_place(const std::string& beside, const std::string& place);

// A file written whole in the place of another: every output that replaces a file goes through it. A plain file, or a
// name that no file has yet, also one a link leads to, is written under a new name beside it, which takes the target's
// place at `commit` only (put_in_place): until then the old file stays as it was, and what was written is removed when
// the replacement ends without a commit. A file of more than one name is also written beside, and copied into it at
// `commit`, so that every name has the new contents and one they do not fit in keeps its old ones. Opened to append, a
// file that stands there keeps its bytes, which are never rewritten: what is written goes beside it and is added at its
// end at `commit` (PendingAppend), so that what it costs is what is added, and a replacement that ends without a commit
// adds nothing. What a commit that fails had added is cut back, with the times (and, on Windows, the attributes) the
// file had; one that never ends, the program killed or the machine stopped under it, is taken back by the next
// replacement of that file, before it writes. A device or port named as the target ("LPT1:", "NUL"), and a file beside
// which nothing can be made, are written directly.
class PendingAppend;

// How a replacement writes: anew, as text or as bytes (also read back and written over as it goes), or adding bytes.
enum class ReplacementMode { write_text, write, create_update, append };

class FileReplacement {
public:
    FileReplacement(std::string_view target, ReplacementMode mode);
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;
    ~FileReplacement();

    // Null when the target cannot be written: also a file standing there that does not let itself be written (read-
    // only, or held open by another program that lets nobody else write it), which is left as it is.
    std::FILE* get() const;
    // Closes the file and, when it was written beside, gives it the target's name. False when any of that fails: a
    // target written beside, or continued, is then as it was, and nothing is left beside it.
    bool commit();

private:
    std::string target_;
    std::string place_;   // what the file written beside takes the place of, or is copied into
    std::string beside_;  // empty when the target itself is written
    bool in_place_ = false;
    File file_;
    std::unique_ptr<PendingAppend> append_;  // instead, for a file that stands there and is appended to
};

// The name under which another writer, such as the system's print spooler given a file to print into, makes a file
// whole in the place of the one at `target`, as FileReplacement writes its own: a new name beside the target, which
// takes the target's place at `commit` only, and is removed when the name goes without a commit. A device or port, and
// a target beside which nothing can be made, are named as they are, for the writer to write directly.
class FileReplacementName : NonCopyable {
public:
    explicit FileReplacementName(std::string_view target);
    ~FileReplacementName();

    // Empty when the target cannot be written: a file standing there that does not let itself be written (read-only,
    // or held open by another program that lets nobody else write it), which is left as it is.
    const std::string& path() const { return path_; }
    // Gives what the writer wrote, once it has closed it, the target's place. False when that fails: the target then
    // holds what it held, and nothing is left beside it.
    bool commit();

private:
    std::string path_;
    std::string place_;   // what the file written beside takes the place of, or is copied into
    std::string beside_;  // empty when the target itself is written
    bool in_place_ = false;
};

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
