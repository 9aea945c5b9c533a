// The seam to the operating system, written once for Win32 and once for POSIX. Paths are taken as they stand; most
// callers want "runtime/files.h" instead.
#pragma once

#include <array>
#include <clocale>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "runtime/files.h"

namespace kov::os {

File open_file(const std::string& path, const char* mode);
// Creates a file for update; null when it already exists.
File create_new_file(const std::string& path, WhileOpen others = WhileOpen::kept);
// Whether another program may delete a file made kept while it is open here (POSIX), so that its name may lead to
// another file by then; under Windows it keeps its name until it is closed.
bool kept_files_may_go_while_open();
bool seek(std::FILE* file, int64_t offset, int whence);
int64_t tell(std::FILE* file);
bool truncate(std::FILE* file, int64_t length);
// Writes the file's data down to the disk, with its size; its times may follow later.
bool sync(std::FILE* file);
// As sync, and also the names of the folder that the file at `path` stands in, so that after a power failure the file
// is found by the name it was made or renamed to there: on POSIX the folder is synchronised too, on Windows the flush
// of the file writes down the file system's log of its names with it.
bool sync_names(std::FILE* file, const std::string& path);
// A handle of its own on an open file, apart from the stream: through it another thread may commit the file to the
// disk while the stream's thread goes on writing. Opened on the stream's thread.
struct CommitHandle;
struct CommitHandleCloser {
    void operator()(CommitHandle* handle) const;
};
using OwnCommitHandle = std::unique_ptr<CommitHandle, CommitHandleCloser>;
// Null when the file cannot be opened again.
OwnCommitHandle open_commit_handle(std::FILE* file);
// As sync, for everything written to the file by any stream.
bool commit(CommitHandle& handle);
// What the file holds on the disk, without what its stream still buffers; -1 when it cannot be told.
int64_t file_size(std::FILE* file);
// The stamp of the file at the path; none when it cannot be read.
std::optional<FileStamp> file_stamp(const std::string& path);
// Gives a file open for update that stamp again, after what its stream still buffers is written.
bool restamp(std::FILE* file, const FileStamp& stamp);
// Waits for, or gives up, the advisory lock that writers of the file take among themselves.
bool lock_for_writing(std::FILE* file, bool lock);
// Takes that lock if no one holds it, another program or another opening of the file here; false when someone does.
bool try_lock_for_writing(std::FILE* file);
// The file an open stream is on; none where the system does not tell (some network file systems).
std::optional<FileIdentity> file_identity(std::FILE* file);
bool rename_over(const std::string& from, const std::string& to);
bool delete_file(const std::string& path);
// What became of the files in a replacement.
struct Replacement {
    enum class Outcome {
        replaced,  // `to` holds what `from` held, and `from` is gone
        refused,   // `to` is as it was, or was put back so (or as another program left it); `from` is as it was
        held,      // another program holds `to` open without leave to take its name: both are as they were
        stranded,  // no file has the name `to`: `from` is as it was, and the old file stands at `old_contents`
    };
    Outcome outcome = Outcome::refused;
    std::string old_contents;
};
// As rename_over, where the file `to` stands: the file `from` takes its place and keeps what the system keeps of the
// file it replaces (its attributes, such as hidden or read-only, and its access rights). Where the system takes the
// old file away and the new one does not take its name, the old one is put back. It is stranded only when it cannot be.
// A file that another program holds open may keep its name while it is open (Windows): it is then left alone, held.
Replacement replace_keeping(const std::string& from, const std::string& to);

enum class PathKind { missing, file, directory };
PathKind path_kind(const std::string& path);
// Those of the paths that lead to files, in their order: each one whose path_kind is PathKind::file. Where the system
// finds a name missing only by reading its folder through, the paths in one folder cost one read of it.
std::vector<std::string> files_among(std::vector<std::string> paths);
// Whether both paths lead to one existing file, by whatever links.
bool same_file(const std::string& one, const std::string& other);
// How many names (hard links) the file at the path has; 0 where that cannot be told.
uint32_t name_count(const std::string& path);
std::optional<std::vector<DirectoryEntry>> list_directory(const std::string& path);
std::optional<std::string> current_directory();
bool change_directory(const std::string& path);
std::string full_path(const std::string& path);
// The full path of the file or directory that the path leads to through every link; the full path where none
// exists yet.
std::string final_path(const std::string& path);
// The full path with every name in its long form (no short names), where the names exist; a last name that no file
// has yet stays as it is written.
std::string long_path(const std::string& path);
// The path as the system compares paths: long and full, and where the system's names are blind to case, in its own
// capitals (UTF-8 on Windows). Every way of writing one path, in other capitals, by a short name or relative to the
// current folder, gives the same text: a key to name things after the path by, not a path to open.
std::string compared_path(const std::string& path);
// The three at once, with one look at the disk for them all.
struct PathForms {
    std::string full;       // full_path
    std::string long_form;  // long_path
    std::string compared;   // compared_path
};
PathForms path_forms(const std::string& path);
// Whether the path names a device or port ("NUL", "LPT1:", "/dev/null") rather than a file or a directory.
bool is_device(const std::string& path);
std::string temporary_directory();
std::string program_directory();

uint32_t process_id();
uint32_t tick_count();
void sleep(int milliseconds);
bool launch(const std::string& command);
void set_environment(const std::string& name, const std::string& value);
// Nothing when the key is missing.
std::optional<std::string> ini_value(const std::string& section, const std::string& key, const std::string& file);

// Null on failure, when last_error() tells why.
void* load_module(const std::string& name);
void* module_entry(void* module, const std::string& name);
std::string module_path(void* module);
void unload_module(void* module);
int last_error();
// Sets what last_error tells: 0 clears it, before a call that reports its failures there and leaves it as it is on
// success.
void set_last_error(int error);

// The decimal point that the C runtime prints numbers with, as the run-time prints them: KPL puts numbers into the
// text of SQL statements, which read a full stop, so the user's regional settings do not choose it.
inline char decimal_character() { return *std::localeconv()->decimal_point; }

// The letters of the ANSI code page.
struct CodePage {
    std::array<bool, 256> alpha, upper, lower;
    std::array<unsigned char, 256> to_upper, to_lower;
};
CodePage code_page();

// Each byte of a code page, given by its number, as the Unicode character that it stands for, 0 where it stands for
// none; nothing for a code page that the system does not know. 0 names the ANSI code page: on Windows the system's
// active one; elsewhere Windows-1252, the only one known there, as code_page's letters.
std::optional<std::array<char32_t, 256>> code_page_characters(unsigned code_page = 0);

// A character's letters as a comparison that ignores case and accents may take them, by the system's own mappings:
// a ligature written out, the letters decomposed without the marks of their accents, in lower case (a mark alone gives
// nothing). Where the system has no such mappings (elsewhere than on Windows), the character itself.
std::u32string plain_letters(char32_t character);

}  // namespace kov::os
