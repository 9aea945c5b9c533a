#include "runtime/files.h"

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <random>
#include <utility>

#include "runtime/append_record.h"
#include "runtime/boundary.h"
#include "runtime/file_name.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/messages.h"
#include "runtime/os.h"
#include "runtime/qz/stream.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view base_directory_mark = "$ZAVOZI";
constexpr const char* stdio_modes[] = {"r", "rb", "w", "wb", "a", "ab", "r+b", "w+b", "a+b"};

int result_of(bool success) { return success ? 0 : -1; }

// Reads the whole of a file open for reading, from its start.
std::optional<std::string> read_whole(std::FILE* file) {
    const int64_t size = rt_file_size(file);
    if (size < 0 || rt_fseek(file, 0, SEEK_SET) != 0) return std::nullopt;
    std::string bytes(static_cast<size_t>(size), '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), file) != bytes.size()) return std::nullopt;
    return bytes;
}

OpenMode open_mode(ReplacementMode mode) {
    constexpr OpenMode modes[] = {OpenMode::write_text, OpenMode::write, OpenMode::create_update, OpenMode::append};
    return modes[static_cast<size_t>(mode)];
}

// Writes the bytes at the offset of an unbuffered file; how many of them reached it.
size_t write_at(std::FILE* file, size_t offset, std::string_view bytes) {
    if (bytes.empty()) return 0;
    if (rt_fseek(file, static_cast<int64_t>(offset), SEEK_SET) != 0) return 0;
    return std::fwrite(bytes.data(), 1, bytes.size(), file);
}

}  // namespace

std::string expand_path(std::string_view path) {
    if (path.find(base_directory_mark) == std::string_view::npos) return std::string(path);
    return replace_all(path, base_directory_mark, cfg_zavozi());
}

File rt_fopen(std::string_view path, OpenMode mode) {
    const auto index = static_cast<size_t>(mode);
    return index < std::size(stdio_modes) ? os::open_file(expand_path(path), stdio_modes[index]) : nullptr;
}

int rt_fclose(File file) {
    if (!file) return -1;
    // What the stream still holds is written first: a close that fails to write it may answer as if it had.
    const bool flushed = std::fflush(file.get()) == 0;
    const bool failed_earlier = std::ferror(file.get()) != 0;
    return result_of(std::fclose(file.release()) == 0 && flushed && !failed_earlier);
}

int rt_fseek(std::FILE* file, int64_t offset, int whence) { return result_of(os::seek(file, offset, whence)); }
int rt_ftruncate(std::FILE* file, int64_t length) {
    return result_of(std::fflush(file) == 0 && os::truncate(file, length));
}
int rt_fsync(std::FILE* file) { return result_of(std::fflush(file) == 0 && os::sync(file)); }
int rt_fsync_name(std::FILE* file, std::string_view path) {
    return result_of(std::fflush(file) == 0 && os::sync_names(file, expand_path(path)));
}
int64_t rt_ftell(std::FILE* file) { return os::tell(file); }
int64_t rt_file_size(std::FILE* file) { return file ? os::file_size(file) : -1; }

bool file_exists(std::string_view path) { return os::path_kind(expand_path(path)) == os::PathKind::file; }
bool directory_exists(std::string_view path) { return os::path_kind(expand_path(path)) == os::PathKind::directory; }
bool names_a_device(std::string_view path) { return os::is_device(expand_path(path)); }
bool remove_file(std::string_view path) {
    const std::string expanded = expand_path(path);
    return os::path_kind(expanded) == os::PathKind::file && !os::is_device(expanded) && os::delete_file(expanded);
}
bool rename_file(std::string_view from, std::string_view to) {
    return os::rename_over(expand_path(from), expand_path(to));
}

std::optional<std::string> read_file(std::string_view path) {
    const Stream stream = qz_disk_open(path, DiskAccess::read);
    return stream ? qz_contents(*stream) : std::nullopt;
}

bool replace_file(std::string_view path, std::string_view contents) {
    Stream stream = qz_disk_open(path, DiskAccess::replace);
    if (!stream) return false;
    qz_write(*stream, contents);
    return qz_close(std::move(stream)) == 0;
}

std::optional<std::string> replacement_target(std::string_view path) {
    namespace fs = std::filesystem;
    constexpr int most_links = 40;
    // The library's paths read and give narrow text in encodings of their own on some systems (under MinGW, as
    // Latin-1 in and as UTF-8 out), so the path is taken from them only where a link was followed.
    std::string found = expand_path(path);
    fs::path target = found;
    std::error_code failed;
    for (int links = 0; fs::is_symlink(fs::symlink_status(target, failed)); ++links) {
        fs::path leads_to = fs::read_symlink(target, failed);
        if (failed || links == most_links) return std::nullopt;
        target = leads_to.is_absolute() ? leads_to : target.parent_path() / leads_to;
        found = target.string();
    }
    if (os::is_device(found)) return std::nullopt;
    if (os::path_kind(found) == os::PathKind::file && os::name_count(found) > 1) return std::nullopt;
    // Also through the links that the library does not see (on Windows it reports none).
    return os::final_path(found);
}

bool write_in_place(std::FILE* file, std::string_view contents, std::string_view path) {
    // Unbuffered, so that a write that fails leaves nothing pending that would be sent later, and says how far it came.
    std::setvbuf(file, nullptr, _IONBF, 0);
    const std::optional<std::string> old = read_whole(file);
    if (!old) return false;
    const size_t old_size = old->size();
    const auto cut_to = [file](size_t size) { return rt_ftruncate(file, static_cast<int64_t>(size)) == 0; };
    // The room that the new contents need beyond the old ones is taken first, so that a disk without it refuses them
    // before a byte of the old contents is overwritten.
    if (contents.size() > old_size) {
        const std::string_view beyond = contents.substr(old_size);
        if (write_at(file, old_size, beyond) != beyond.size() || rt_fsync(file) != 0) {
            std::clearerr(file);
            if (cut_to(old_size)) return false;
            report(Report::error, format_text("%s could not be written, and its old contents could not be put back.",
                                              absolute_path(path)));
            return false;
        }
    }
    const std::string_view over = contents.substr(0, std::min(old_size, contents.size()));
    const size_t overwritten = write_at(file, 0, over);
    if (overwritten == over.size() && cut_to(contents.size()) && rt_fsync(file) == 0) return true;
    std::clearerr(file);
    // What was overwritten goes back, into the room that the old contents had: all of them once the file was cut.
    const std::string_view back = std::string_view(*old).substr(0, overwritten == over.size() ? old_size : overwritten);
    if (write_at(file, 0, back) != back.size() || !cut_to(old_size) || rt_fsync(file) != 0) {
        // The file now holds part of each: the user must learn which one it is.
        report(Report::error, format_text("%s could not be written, and its old contents could not be put back.",
                                          absolute_path(path)));
    }
    return false;
}

bool write_file_in_place(std::string_view path, std::string_view contents) {
    File file = rt_fopen(path, OpenMode::update);
    const bool written = file && write_in_place(file.get(), contents, path);
    return rt_fclose(std::move(file)) == 0 && written;
}

bool put_in_place(const std::string& beside, const std::string& place) {
    const os::Replacement replacement = os::replace_keeping(beside, place);
    switch (replacement.outcome) {
        case os::Replacement::Outcome::replaced: return true;
        case os::Replacement::Outcome::held: {
            // A file that another program holds open to read it keeps its name while it is open, but that program
            // lets others write it: the new contents are copied into it.
            const std::optional<std::string> contents = read_file(beside);
            const bool copied = contents && write_file_in_place(place, *contents);
            remove_file(beside);
            return copied;
        }
        case os::Replacement::Outcome::refused: remove_file(beside); return false;
        case os::Replacement::Outcome::stranded:
            // Both are kept whole, where the user is told to find them.
            report(Report::error, format_text("%s could not be replaced. Its old contents are in %s, the new in %s.",
                                              place, replacement.old_contents, beside));
            return false;
    }
    return false;
}

namespace {

// Where a file written whole in the place of a target goes.
struct WritePlace {
    std::optional<std::string> place;          // what a file written beside takes the place of; none: written directly
    bool in_place = false;                     // the place is copied into: a file of more than one name
    bool stands = false;                       // a file stands at the place
    bool refused = false;                      // it does not let itself be written
    std::optional<AppendRecordNames> records;  // of appends to the place, where it was looked at for them
};

WritePlace write_place(const std::string& target) {
    WritePlace where;
    if (base_name(target).empty()) return where;
    where.place = replacement_target(target);
    // A file of more than one name is written beside and copied into it at the commit.
    where.in_place = !where.place && os::path_kind(target) == os::PathKind::file && !os::is_device(target);
    if (where.in_place) where.place = absolute_path(target);
    where.stands = where.place && os::path_kind(*where.place) == os::PathKind::file;
    // A file that stands there must let itself be written, as one written directly would: one that is read-only, or
    // that another program holds open without leave to write it, is refused before anything is written for it.
    where.refused = where.stands && !rt_fopen(*where.place, OpenMode::update);
    // An append that never ended is taken back first, so that what fails now leaves the file as that one found it;
    // the record of one whose file has gone since is dropped. Where it cannot be taken back nothing is written.
    if (where.place && !where.refused) {
        where.records.emplace(*where.place);
        where.refused = !take_back_unfinished_append(*where.records);
    }
    return where;
}

// An empty file under a name of its own beside the place; empty when none can be made.
std::string make_beside(const std::string& place) {
    std::optional<NewFile> beside = create_unique_file(directory_part(place), "tmp");
    return beside ? std::move(beside->path) : std::string();
}

// Gives the place what was written beside it, which goes.
bool take_place(const std::string& beside, const std::string& place, bool in_place) {
    if (!in_place) return put_in_place(beside, place);
    const std::optional<std::string> contents = read_file(beside);
    const bool done = contents && write_file_in_place(place, *contents);
    remove_file(beside);
    return done;
}

}  // namespace

FileReplacement::FileReplacement(std::string_view target, ReplacementMode mode) : target_(expand_path(target)) {
    WritePlace where = write_place(target_);
    if (where.refused) return;
    if (where.stands && mode == ReplacementMode::append) {
        // Added to every name of it at the commit.
        append_ = PendingAppend::begin(std::move(*where.records));
        return;
    }
    if (where.place) {
        // Made under a name of its own, then opened in the mode asked for, which may be text.
        beside_ = make_beside(*where.place);
        if (!beside_.empty()) {
            file_ = rt_fopen(beside_, open_mode(mode));
            if (file_) {
                place_ = *where.place;
                in_place_ = where.in_place;
                return;
            }
            remove_file(beside_);
            beside_.clear();
        }
    }
    file_ = rt_fopen(target_, open_mode(mode));
}

FileReplacement::~FileReplacement() {
    file_.reset();
    if (!beside_.empty()) remove_file(beside_);
}

std::FILE* FileReplacement::get() const { return append_ ? append_->get() : file_.get(); }

bool FileReplacement::commit() {
    if (append_) {
        const bool stored = append_->commit() == Appended::stored;
        append_.reset();
        return stored;
    }
    if (!file_) return false;
    const bool synced = beside_.empty() || in_place_ || rt_fsync(file_.get()) == 0;
    const bool closed = rt_fclose(std::move(file_)) == 0;
    if (beside_.empty()) return closed;
    const std::string beside = std::exchange(beside_, {});
    if (synced && closed) return take_place(beside, place_, in_place_);
    remove_file(beside);
    return false;
}

FileReplacementName::FileReplacementName(std::string_view target) {
    std::string expanded = expand_path(target);
    const WritePlace where = write_place(expanded);
    if (where.refused) return;
    if (where.place) beside_ = make_beside(*where.place);
    if (beside_.empty()) {
        path_ = std::move(expanded);
        return;
    }
    path_ = beside_;
    place_ = *where.place;
    in_place_ = where.in_place;
}

FileReplacementName::~FileReplacementName() {
    if (!beside_.empty()) remove_file(beside_);
}

bool FileReplacementName::commit() {
    if (path_.empty()) return false;
    if (beside_.empty()) return true;
    const std::string beside = std::exchange(beside_, {});
    // Its writer has closed it, but what it wrote may not be on the disk yet.
    File written = rt_fopen(beside, OpenMode::update);
    const bool synced = written && (in_place_ || rt_fsync(written.get()) == 0);
    written.reset();
    if (synced) return take_place(beside, place_, in_place_);
    remove_file(beside);
    return false;
}

std::optional<NewFile> create_unique_file(std::string_view directory, std::string_view extension, WhileOpen others) {
    constexpr int attempts = 100;
    static std::minstd_rand random(std::random_device{}());
    for (int attempt = 0; attempt < attempts; ++attempt) {
        const std::string name = format_text("Cvn%X_%X", os::process_id(), random());
        std::string path = join_path(directory, with_default_extension(name, extension));
        if (File file = os::create_new_file(path, others)) return NewFile{std::move(path), std::move(file)};
        if (os::path_kind(path) == os::PathKind::missing) break;
    }
    return std::nullopt;
}

std::optional<NewFile> open_temporary_file(std::string_view extension, WhileOpen others) {
    return create_unique_file(os::temporary_directory(), extension, others);
}

std::optional<std::string> create_temporary_file(std::string_view extension) {
    const std::optional<NewFile> created = open_temporary_file(extension);
    if (!created) return std::nullopt;
    return created->path;
}

std::optional<std::string> rt_getcwd_alloc() { return os::current_directory(); }
std::string absolute_path(std::string_view path) { return os::full_path(expand_path(path)); }

std::optional<std::vector<DirectoryEntry>> read_directory(std::string_view path) {
    return os::list_directory(path.empty() ? "." : expand_path(path));
}

}  // namespace kov

using namespace kov;

const char* sm_tmpnam() try {
    auto& name = immortal<std::optional<std::string>, struct TemporaryName>();
    name = create_temporary_file();
    return name ? name->c_str() : nullptr;
}
KOV_BOUNDARY({})

int sm_chdir(const char* path) try { return result_of(path && os::change_directory(expand_path(path))); }
KOV_BOUNDARY(-1)

char* sm_getcwd(char* buffer, int size) try {
    const std::optional<std::string> directory = rt_getcwd_alloc();
    if (!buffer || !directory || std::ssize(*directory) >= size) return nullptr;
    copy_text({buffer, static_cast<size_t>(size)}, *directory);
    return buffer;
}
KOV_BOUNDARY({})
