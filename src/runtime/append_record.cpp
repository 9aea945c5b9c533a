#include "runtime/append_record.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

#include "runtime/file_name.h"
#include "runtime/format.h"
#include "runtime/messages.h"
#include "runtime/non_copyable.h"
#include "runtime/os.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view record_extension = ".kovundo";
// So many appends to one file may be under way at once, each with a record of its own: beside the file, the first
// under its own name and the others numbered after it ("log.kovundo", "log.kovundo2"...), and as many again in the
// temporary folder, named after the file's path, for a folder that takes no file.
constexpr int records_at_once = 4;
// One more name, beside the file and in the temporary folder, for an append that found none of those free: it takes
// the name only as it adds, under the file's lock, which no other append holds meanwhile.
constexpr int adding_record = records_at_once + 1;
constexpr std::string_view temporary_record_prefix = "kovappend-";
// A record's name in the temporary folder goes on with its file's path's check in this many hexadecimal digits.
constexpr size_t check_digits = 16;
// The note of a file of several names is named after it: "kovundo-VOLUME-INDEX".
constexpr std::string_view note_prefix = "kovundo-";
// A record of the first kind is of an append that continued the file as it wrote; one of the second holds what it
// adds after its room.
constexpr std::string_view first_line_continued = "kovrun append 1";
constexpr std::string_view first_line = "kovrun append 2";
// The last line: a record cut short as it was written, which says nothing true, has none.
constexpr std::string_view last_line = "end";
// The fewest lines a record has: the first, its length and the last.
constexpr size_t fewest_record_lines = 3;
// The line after a record, past the end of its text, that holds its file's long path.
constexpr std::string_view place_line = "path ";

// The words of a line after its name, when they are all numbers of the types asked for.
template <typename... Numbers>
bool read_numbers(std::string_view words, Numbers&... numbers) {
    const auto next = [&words](auto& number) {
        words = rt_skip_blanks(words);
        const auto [stop, error] = std::from_chars(words.data(), words.data() + words.size(), number);
        if (error != std::errc() || stop == words.data()) return false;
        words.remove_prefix(static_cast<size_t>(stop - words.data()));
        return true;
    };
    return (next(numbers) && ...) && rt_skip_blanks(words).empty();
}

// Whether the text may be the start of a record whose writing stopped, or a record: else the file is another's.
bool may_be_a_record(std::string_view text) {
    return std::ranges::any_of(std::array{first_line_continued, first_line}, [text](std::string_view first) {
        return first.starts_with(text) || text.starts_with(first);
    });
}

// The record in a record's file, read from its start: up to its room's first unwritten byte, where bytes follow it
// (a record of the second kind, or the room of one not yet written); none for a larger file without any, which is no
// record.
std::optional<std::string> read_record_text(std::FILE* file) {
    std::string text(static_cast<size_t>(record_room) + 1, '\0');
    const size_t count = rt_fseek(file, 0, SEEK_SET) == 0 ? std::fread(text.data(), 1, text.size(), file) : 0;
    if (std::ferror(file)) return std::nullopt;
    text.resize(count);
    const size_t unwritten = text.find('\0');
    if (unwritten != std::string::npos) return text.substr(0, unwritten);
    if (count > static_cast<size_t>(record_room)) return std::nullopt;
    return text;
}

// The long path of its file that a record's room holds after the record; none where it holds none whole.
std::optional<std::string> noted_place(std::FILE* file) {
    std::string room(static_cast<size_t>(record_room), '\0');
    const size_t count = rt_fseek(file, 0, SEEK_SET) == 0 ? std::fread(room.data(), 1, room.size(), file) : 0;
    const size_t end_of_record = room.find('\0');
    if (std::ferror(file) || end_of_record >= count) return std::nullopt;
    const std::string_view after = std::string_view(room).substr(end_of_record + 1, count - end_of_record - 1);
    const std::string_view line = after.substr(0, after.find('\0'));
    if (!line.starts_with(place_line) || !line.ends_with('\n') || line.size() <= place_line.size() + 1)
        return std::nullopt;
    return std::string(line.substr(place_line.size(), line.size() - place_line.size() - 1));
}

// A check of bytes read in pieces: 64-bit FNV-1a.
class Check {
public:
    void add(std::string_view bytes) {
        for (const char byte : bytes) value_ = (value_ ^ static_cast<unsigned char>(byte)) * prime;
    }
    uint64_t value() const { return value_; }

private:
    static constexpr uint64_t offset_basis = 14695981039346656037ULL;
    static constexpr uint64_t prime = 1099511628211ULL;
    uint64_t value_ = offset_basis;
};

constexpr size_t piece_size = 65536;

// Reads the next piece, at most `most` bytes, into `piece`; false at the end or on a failure.
bool read_piece(std::FILE* file, std::string& piece, int64_t most = piece_size) {
    piece.resize(static_cast<size_t>(std::min<int64_t>(most, piece_size)));
    piece.resize(std::fread(piece.data(), 1, piece.size(), file));
    return !piece.empty();
}

// The check of `count` bytes of `file` from `start`; none where fewer can be read.
std::optional<uint64_t> check_of(std::FILE* file, int64_t start, int64_t count) {
    if (rt_fseek(file, start, SEEK_SET) != 0) return std::nullopt;
    Check check;
    std::string piece;
    for (int64_t left = count; left > 0; left -= static_cast<int64_t>(piece.size())) {
        if (!read_piece(file, piece, left)) return std::nullopt;
        check.add(piece);
    }
    return check.value();
}

// What an append adds, where it was written: in `file` from `start`.
struct WrittenBytes {
    std::FILE* file = nullptr;
    int64_t start = 0;
};

// Whether `count` bytes of `file` from `start` are the first bytes of those written.
bool begins_like(std::FILE* file, int64_t start, int64_t count, const WrittenBytes& written) {
    if (rt_fseek(file, start, SEEK_SET) != 0 || rt_fseek(written.file, written.start, SEEK_SET) != 0) return false;
    std::string piece;
    std::string theirs;
    for (int64_t left = count; left > 0; left -= static_cast<int64_t>(piece.size())) {
        if (!read_piece(file, piece, left) || !read_piece(written.file, theirs, static_cast<int64_t>(piece.size())) ||
            theirs != piece)
            return false;
    }
    return true;
}

// What follows the record's length in the file, against what the append adds (`written`, where it holds that still).
enum class Tail {
    unreadable,
    nothing,         // the file is no longer than the length
    whole,           // all the append adds, and nothing after it
    whole_and_more,  // all the append adds, and more after it
    part,            // a part of what the append adds, from its start, and nothing after it
    unknown,         // not provably the append's
};

Tail tail_of(std::FILE* file, const AppendRecord& record, const std::optional<WrittenBytes>& written) {
    const int64_t size = rt_file_size(file);
    if (size < 0) return Tail::unreadable;
    if (size <= record.length) return Tail::nothing;
    // A record of the first kind: all of it.
    if (!record.added) return Tail::part;
    const int64_t end = record.length + record.added->length;
    if (size >= end && check_of(file, record.length, record.added->length) == record.added->check)
        return size == end ? Tail::whole : Tail::whole_and_more;
    if (written && size < end && begins_like(file, record.length, size - record.length, *written)) return Tail::part;
    return Tail::unknown;
}

// The bytes a record's file holds after its room, when they are what the record says was added.
std::optional<WrittenBytes> added_in(std::FILE* file, const AppendRecord& record) {
    if (!record.added || rt_fseek(file, record_room, SEEK_SET) != 0) return std::nullopt;
    if (measure_appended(file) != record.added) return std::nullopt;
    return WrittenBytes{file, record_room};
}

// Cuts the file back to the record's length, with the times and attributes it had, down to the disk.
bool cut_back(std::FILE* file, const AppendRecord& record) {
    if (rt_ftruncate(file, record.length) != 0) return false;
    if (record.stamp) os::restamp(file, *record.stamp);
    return rt_fsync(file) == 0;
}

bool copy_from(std::FILE* from, int64_t start, std::FILE* to) {
    if (rt_fseek(from, start, SEEK_SET) != 0) return false;
    std::string piece;
    while (read_piece(from, piece))
        if (std::fwrite(piece.data(), 1, piece.size(), to) != piece.size()) return false;
    return !std::ferror(from);
}

std::optional<FileIdentity> identity_of(const std::string& path) {
    const File file = rt_fopen(path, OpenMode::read);
    return file ? os::file_identity(file.get()) : std::nullopt;
}

// The record of the append numbered `number` among those under way at once to the file of a place.
std::string numbered_record(std::string_view place, int number) {
    return append_record_path(place) + (number > 1 ? std::to_string(number) : std::string());
}

// The first name of a record in the temporary folder, after a path.
std::string temporary_record(std::string_view path) {
    Check check;
    check.add(path);
    return join_path(os::temporary_directory(), std::string(temporary_record_prefix) +
                                                    format_text("%0*llX", static_cast<int>(check_digits),
                                                                static_cast<unsigned long long>(check.value())));
}

// The names of the records numbered `first` to `last` beside a place, or in the temporary folder after one.
void add_numbered(std::vector<std::string>& paths, std::string_view beside, int first, int last) {
    for (int number = first; number <= last; ++number) paths.push_back(numbered_record(beside, number));
}

// Whether a path is the name of a record, and of which place.
bool is_record_path(std::string_view path, std::string_view& place) {
    const size_t extension = path.rfind(record_extension);
    if (extension == std::string_view::npos || extension == 0) return false;
    place = path.substr(0, extension);
    const std::string_view digits = path.substr(extension + record_extension.size());
    if (digits.empty()) return true;
    int number = 0;
    const auto [stop, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    return error == std::errc() && stop == digits.data() + digits.size() && number > 1 && number <= adding_record &&
           digits == std::to_string(number);
}

// The record that a record's file holds; none where it holds none, or none yet.
std::optional<AppendRecord> record_in(const std::string& path) {
    const File file = rt_fopen(path, OpenMode::read);
    const std::optional<std::string> text = file ? read_record_text(file.get()) : std::nullopt;
    return text ? read_append_record(*text) : std::nullopt;
}

// Whether the path that a note of a file of several names holds leads to a record of an append to that very file: one
// beside a name of it, or one in the temporary folder that says it is of it. A note left by an append whose file went
// leads nowhere.
bool leads_to_record_of(const std::string& path, const FileIdentity& identity) {
    std::string_view place;
    if (!is_record_path(path, place)) return false;
    if (identity_of(std::string(place)) == identity) return true;
    if (!base_name(place).starts_with(temporary_record_prefix)) return false;
    const std::optional<AppendRecord> record = record_in(path);
    return record && record->file == identity;
}

// Removes the file of a record held locked, while it is held where the system lets it (an append that makes a record of
// that name meanwhile would make another file), else just after.
void remove_held(File held, const std::string& path) {
    if (remove_file(path)) return;
    held.reset();
    remove_file(path);
}

// Whether a name in the temporary folder is that of a record of this program's: "kovappend-", sixteen hexadecimal
// digits, and a record's extension.
bool is_temporary_record_name(std::string_view name) {
    std::string_view place;
    if (!name.starts_with(temporary_record_prefix) || !is_record_path(name, place)) return false;
    const std::string_view digits = place.substr(temporary_record_prefix.size());
    return digits.size() == check_digits && digits.find_first_not_of("0123456789ABCDEF") == std::string_view::npos;
}

// Whether a name in the temporary folder is that of a note of a file of several names: "kovundo-VOLUME-INDEX".
bool is_note_name(std::string_view name) {
    if (!name.starts_with(note_prefix)) return false;
    name.remove_prefix(note_prefix.size());
    const size_t dash = name.find('-');
    const auto digits = [](std::string_view part) {
        return !part.empty() && part.find_first_not_of("0123456789") == std::string_view::npos;
    };
    return dash != std::string_view::npos && digits(name.substr(0, dash)) && digits(name.substr(dash + 1));
}

// Whether a whole record in the temporary folder is of a file that was deleted: the path it notes leads to no file, in
// a folder that stands (not one on a drive that is away), and gives the record its name.
bool of_a_deleted_file(std::FILE* record, const std::string& path) {
    const std::optional<std::string> place = noted_place(record);
    if (!place || os::path_kind(*place) != os::PathKind::missing ||
        os::path_kind(std::string(directory_part(*place))) != os::PathKind::directory)
        return false;
    const std::vector<std::string> names = AppendRecordNames(*place).all();
    return std::ranges::find(names, path) != names.end();
}

// Takes away a record in the temporary folder that no append holds and that no output needs: one whose writing never
// began or stopped (its append never added a byte, since it writes its record down to the disk before its first), and
// a whole one whose file was deleted. Another whole record stays for the next output to its file, and so does what is
// no record.
void clear_record_no_output_needs(const std::string& path) {
    File record = rt_fopen(path, OpenMode::update);
    if (!record || !os::try_lock_for_writing(record.get())) return;
    const std::optional<std::string> text = read_record_text(record.get());
    if (!text || !may_be_a_record(*text)) return;
    if (!read_append_record(*text) || of_a_deleted_file(record.get(), path)) remove_held(std::move(record), path);
}

// Takes away, once for a temporary folder in a run, what appends left there that no output needs: the records of
// appends killed before they added (which hold all they wrote), and the notes that lead to no record.
void clear_temporary_folder() {
    static std::string cleared;
    const std::string folder = os::temporary_directory();
    if (folder == cleared) return;
    cleared = folder;
    for (const DirectoryEntry& entry : read_directory(folder).value_or(std::vector<DirectoryEntry>())) {
        if (entry.is_directory) continue;
        const std::string path = join_path(folder, entry.name);
        if (is_temporary_record_name(entry.name)) {
            clear_record_no_output_needs(path);
        } else if (is_note_name(entry.name)) {
            const std::optional<std::string> leads_to = read_file(path);
            if (leads_to && os::path_kind(std::string(trim(*leads_to))) != os::PathKind::file) remove_file(path);
        }
    }
}

// The lock that writers of a file take among themselves, held while it lives: the appends that add to the file, and
// the outputs that take back what one left, do so one at a time, each seeing the file as the one before left it.
class WritersLock : NonCopyable {
public:
    // Waits for it; none where the file cannot be opened or locked.
    explicit WritersLock(const std::string& place) : file_(rt_fopen(place, OpenMode::read)) {
        if (file_ && !os::lock_for_writing(file_.get(), true)) file_.reset();
    }
    ~WritersLock() {
        if (file_) os::lock_for_writing(file_.get(), false);
    }
    explicit operator bool() const { return file_ != nullptr; }

private:
    File file_;
};

}  // namespace

std::string append_record_path(std::string_view place) { return std::string(place) + std::string(record_extension); }

AppendRecordNames::AppendRecordNames(const std::string& place) : place_(place) {
    os::PathForms forms = os::path_forms(expand_path(place));
    beside_ = std::move(forms.long_form);
    temporary_ = temporary_record(forms.compared);
    if (std::string earlier = temporary_record(forms.full); earlier != temporary_) earlier_ = std::move(earlier);
}

std::vector<std::string> AppendRecordNames::numbered(int first, int last) const {
    std::vector<std::string> paths;
    add_numbered(paths, beside_, first, last);
    add_numbered(paths, temporary_, first, last);
    return paths;
}

std::vector<std::string> AppendRecordNames::all() const { return numbered(1, adding_record); }

std::vector<std::string> AppendRecordNames::earlier() const {
    std::vector<std::string> paths;
    if (!earlier_.empty()) add_numbered(paths, earlier_, 1, records_at_once);
    return paths;
}

std::vector<std::string> append_record_paths(const std::string& place) { return AppendRecordNames(place).all(); }

std::string append_record_note_path(const FileIdentity& file) {
    return join_path(os::temporary_directory(),
                     std::string(note_prefix) + std::to_string(file.volume) + "-" + std::to_string(file.index));
}

std::string append_record_text(const AppendRecord& record) {
    std::string text = std::string(record.added ? first_line : first_line_continued) + "\nlength " +
                       std::to_string(record.length) + "\n";
    if (record.added)
        text += "added " + std::to_string(record.added->length) + " " + std::to_string(record.added->check) + "\n";
    if (record.file)
        text += "file " + std::to_string(record.file->volume) + " " + std::to_string(record.file->index) + "\n";
    if (record.stamp) {
        text += "stamp " + std::to_string(record.stamp->accessed) + " " + std::to_string(record.stamp->modified) + " " +
                std::to_string(record.stamp->attributes) + "\n";
    }
    return text + std::string(last_line) + "\n";
}

std::string append_record_room(const AppendRecord& record, std::string_view long_place) {
    std::string text = append_record_text(record);
    const std::string noted = std::string(place_line) + std::string(long_place) + "\n";
    if (!long_place.empty() && long_place.find('\0') == std::string_view::npos &&
        text.size() + 1 + noted.size() < static_cast<size_t>(record_room))
        text += '\0' + noted;
    return text;
}

std::string append_record_file(const AppendRecord& record, std::string_view added, std::string_view long_place) {
    std::string text = append_record_room(record, long_place);
    text.resize(static_cast<size_t>(record_room), '\0');
    return text + std::string(added);
}

std::optional<AppendRecord> read_append_record(std::string_view text) {
    const std::vector<std::string_view> lines = split_lines(text);
    if (lines.size() < fewest_record_lines || lines.back() != last_line) return std::nullopt;
    const bool names_added = lines.front() == first_line;
    if (!names_added && lines.front() != first_line_continued) return std::nullopt;
    AppendRecord record;
    bool has_length = false;
    for (size_t i = 1; i + 1 < lines.size(); ++i) {
        const std::string_view line = lines[i];
        const std::string_view name = line.substr(0, line.find(' '));
        const std::string_view words = line.substr(name.size());
        bool read = false;
        if (name == "length" && !has_length) {
            read = read_numbers(words, record.length) && record.length >= 0;
            has_length = read;
        } else if (name == "file" && !record.file) {
            FileIdentity file;
            read = read_numbers(words, file.volume, file.index);
            if (read) record.file = file;
        } else if (name == "stamp" && !record.stamp) {
            FileStamp stamp;
            read = read_numbers(words, stamp.accessed, stamp.modified, stamp.attributes);
            if (read) record.stamp = stamp;
        } else if (name == "added" && names_added && !record.added) {
            AppendedBytes added;
            read = read_numbers(words, added.length, added.check) && added.length >= 0;
            if (read) record.added = added;
        }
        if (!read) return std::nullopt;
    }
    if (!has_length || names_added != record.added.has_value()) return std::nullopt;
    return record;
}

std::optional<AppendedBytes> measure_appended(std::FILE* file) {
    AppendedBytes bytes;
    Check check;
    std::string piece;
    while (read_piece(file, piece)) {
        check.add(piece);
        bytes.length += static_cast<int64_t>(piece.size());
    }
    if (std::ferror(file)) return std::nullopt;
    bytes.check = check.value();
    return bytes;
}

std::unique_ptr<PendingAppend> PendingAppend::begin(AppendRecordNames names) {
    // The first name that no other append holds, beside the file or, where its folder takes no file, in the
    // temporary folder.
    for (std::string& path : names.numbered(1, records_at_once)) {
        File file = os::create_new_file(path);
        if (!file) continue;
        // Held from the first: one that another replacement finds without its record is not taken for one left so. One
        // that another found before it was held is taken away by that one, as a record whose writing never began, where
        // the system lets others delete a file open here: its name may then lead to another's.
        if (!os::try_lock_for_writing(file.get()) ||
            (os::kept_files_may_go_while_open() && identity_of(path) != os::file_identity(file.get())))
            continue;
        if (rt_fseek(file.get(), record_room, SEEK_SET) == 0)
            return std::make_unique<PendingAppend>(Made{}, std::move(names), std::move(path), std::move(file),
                                                   record_room, true);
        file.reset();
        remove_file(path);
    }
    // A file without a name, which goes with the program however it ends: nothing would tell it for this one's.
    std::optional<NewFile> own = create_unique_file(directory_part(names.place()), "tmp", WhileOpen::deletable);
    if (!own) own = open_temporary_file("tmp", WhileOpen::deletable);
    if (!own) return nullptr;
    remove_file(own->path);
    return std::make_unique<PendingAppend>(Made{}, std::move(names), std::string(), std::move(own->file), 0, false);
}

PendingAppend::~PendingAppend() {
    file_.reset();
    if (left_) return;
    remove_file(path_);
    if (!note_.empty()) remove_file(note_);
}

void PendingAppend::write_note(const FileIdentity& identity) {
    note_ = append_record_note_path(identity);
    // A note standing there leads nowhere the output's take-back would follow, or to another run's append under way,
    // which its own name still finds: this record takes it. Not synced: a note lost with the machine leaves only the
    // other names without the way to the record.
    remove_file(note_);
    File written = os::create_new_file(note_);
    const std::string where = path_ + "\n";
    if (!written || std::fwrite(where.data(), 1, where.size(), written.get()) != where.size() ||
        rt_fclose(std::move(written)) != 0) {
        remove_file(note_);
        note_.clear();
    }
}

namespace {
// Besides the record of an append under way of the caller's own, which it holds.
bool take_back_left(const AppendRecordNames& names, std::string_view own_record = {});
}  // namespace

bool PendingAppend::take_adding_record() {
    for (std::string& path : names_.numbered(adding_record, adding_record)) {
        File file = os::create_new_file(path);
        if (!file) continue;
        // What was written follows the record's room, as in a record taken as the append began.
        if (os::try_lock_for_writing(file.get()) && rt_fseek(file.get(), record_room, SEEK_SET) == 0 &&
            copy_from(file_.get(), start_, file.get()) && std::fflush(file.get()) == 0) {
            file_ = std::move(file);
            remove_file(std::exchange(path_, std::move(path)));
            start_ = record_room;
            recorded_ = true;
            return true;
        }
        file.reset();
        remove_file(path);
    }
    return false;
}

Appended PendingAppend::commit() {
    std::optional<AppendedBytes> bytes;
    if (std::fflush(file_.get()) == 0 && rt_fseek(file_.get(), start_, SEEK_SET) == 0)
        bytes = measure_appended(file_.get());
    if (!bytes) return Appended::not_stored;
    if (bytes->length == 0) return Appended::stored;
    // One at a time, from the length that the one before left: another that added at once would have recorded the
    // same length, and its part, killed as it added, could not be told from this one's. What one that never ended left
    // is taken back first, as the next output would, since this one adds after it.
    const WritersLock lock(place_);
    if (!lock || !take_back_left(names_, recorded_ ? std::string_view(path_) : std::string_view()))
        return Appended::not_stored;
    // One that found no record free as it began takes one now: none other adds meanwhile.
    if (!recorded_) take_adding_record();
    const std::optional<FileStamp> stamp = os::file_stamp(place_);
    File file = rt_fopen(place_, OpenMode::append);
    const int64_t length = file ? rt_file_size(file.get()) : -1;
    if (length < 0) return Appended::not_stored;
    const AppendRecord record{length, os::file_identity(file.get()), stamp, bytes};
    if (recorded_) {
        // Down to the disk before the first byte is added; the room holds it whole.
        const std::string text = append_record_room(record, names_.long_place());
        if (text.size() >= static_cast<size_t>(record_room) || rt_fseek(file_.get(), 0, SEEK_SET) != 0 ||
            std::fwrite(text.data(), 1, text.size(), file_.get()) != text.size() || rt_fsync(file_.get()) != 0)
            return Appended::not_stored;
        if (record.file && os::name_count(place_) > 1) write_note(*record.file);
    }
    const bool written = copy_from(file_.get(), start_, file.get()) && rt_fsync(file.get()) == 0;
    // What is stored: the record goes, not down to the disk, since one left over finds it whole and leaves it.
    if (rt_fclose(std::move(file)) == 0 && written) return Appended::stored;
    // Reopened, so that nothing the old stream held back can follow the cut.
    File reopened = rt_fopen(place_, OpenMode::update);
    const Tail tail = reopened ? tail_of(reopened.get(), record, WrittenBytes{file_.get(), start_}) : Tail::unreadable;
    if (tail == Tail::nothing || ((tail == Tail::whole || tail == Tail::part) && cut_back(reopened.get(), record)))
        return Appended::not_stored;
    if (tail == Tail::whole_and_more || tail == Tail::unknown) {
        report(Report::error, format_text("%s could not be written, and what was added to it could not be told from "
                                          "what another program added after it: both stay.",
                                          place_));
        return Appended::not_stored;
    }
    // A record that stays has the next replacement of the file take away what this could not.
    report(Report::error,
           format_text("%s could not be written, and what was added to it could not be taken away.", place_));
    left_ = recorded_;
    return left_ ? Appended::left : Appended::not_stored;
}

namespace {

// Whether the record's file holds a whole record: its append wrote it as it added, under the file's writers' lock.
bool holds_whole_record(std::FILE* record) {
    const std::optional<std::string> text = read_record_text(record);
    return text && read_append_record(*text);
}

bool take_back_with(const std::string& path, const std::string& place) {
    if (os::path_kind(path) != os::PathKind::file) return true;
    File record = rt_fopen(path, OpenMode::update);
    if (!record) return true;
    // One that another holds is of an append under way, which writes its record only as it adds, under the file's
    // lock, which the take-back holds; a whole one is held by an append that has added, or that was killed as it added
    // and whose program ends, the system letting go of the file's lock first: either lets it go at once.
    if (!os::try_lock_for_writing(record.get()) &&
        (!holds_whole_record(record.get()) || !os::lock_for_writing(record.get(), true)))
        return true;
    const std::optional<std::string> text = read_record_text(record.get());
    if (!text || !may_be_a_record(*text)) return true;
    const auto forget = [&] {
        remove_held(std::move(record), path);
        return true;
    };
    // A record whose writing stopped, or never began: nothing was added after it.
    const std::optional<AppendRecord> found = read_append_record(*text);
    if (!found) return forget();
    // The file went since: one that takes its name later is another, which the system may give the same identity.
    if (os::path_kind(place) != os::PathKind::file) return forget();
    File file = rt_fopen(place, OpenMode::update);
    if (file && found->file && os::file_identity(file.get()) != found->file) return forget();
    switch (file ? tail_of(file.get(), *found, added_in(record.get(), *found)) : Tail::unreadable) {
        // Nothing was added, or the file was made shorter since by others, who knew what they left; or what was added
        // is all there, stored as the append ended.
        case Tail::nothing:
        case Tail::whole:
        case Tail::whole_and_more: return forget();
        case Tail::unknown:
            report(Report::error, format_text("What an output that never ended may have added to %s could not be told "
                                              "from what was added after it, and stays.",
                                              place));
            return forget();
        case Tail::part:
            // On the disk before the record goes, which it would otherwise outlive.
            if (cut_back(file.get(), *found)) {
                file.reset();
                return forget();
            }
            break;
        case Tail::unreadable: break;
    }
    report(Report::error, format_text("What an output that never ended added to %s could not be taken away.", place));
    return false;
}

}  // namespace

namespace {

// Takes back what appends that never ended left, under the file's writers' lock where the file stands.
bool take_back_left(const AppendRecordNames& names, std::string_view own_record) {
    const std::string& place = names.place();
    // The append that began to add last, the longest length, first: one added after another that never ended stands
    // after that one's part, which is taken back only once the later one's is gone.
    std::vector<std::pair<int64_t, std::string>> records;
    std::vector<std::string> paths = names.all();
    std::ranges::move(names.earlier(), std::back_inserter(paths));
    // Looked for at once: one that comes after that is one that a look just before it came would miss too (and under
    // the file's lock, of an append that has added nothing), and one that goes after it is told so as it is taken.
    for (std::string& path : os::files_among(std::move(paths))) {
        if (path == own_record) continue;
        const std::optional<AppendRecord> record = record_in(path);
        records.emplace_back(record ? record->length : -1, std::move(path));
    }
    std::ranges::stable_sort(records, std::ranges::greater{}, &std::pair<int64_t, std::string>::first);
    for (const auto& [length, path] : records)
        if (!take_back_with(path, place)) return false;
    if (os::path_kind(place) != os::PathKind::file || os::name_count(place) < 2) return true;
    const std::optional<FileIdentity> identity = identity_of(place);
    if (!identity) return true;
    const std::string note = append_record_note_path(*identity);
    const std::optional<std::string> text = os::path_kind(note) == os::PathKind::file ? read_file(note) : std::nullopt;
    if (!text) return true;
    const std::string path(trim(*text));
    const bool leads_to_record = leads_to_record_of(path, *identity);
    if (leads_to_record && !take_back_with(path, place)) return false;
    // The note goes with its record, and stays with one that an append under way holds.
    if (!leads_to_record || os::path_kind(path) != os::PathKind::file) remove_file(note);
    return true;
}

}  // namespace

bool take_back_unfinished_append(const std::string& place) {
    return take_back_unfinished_append(AppendRecordNames(place));
}

bool take_back_unfinished_append(const AppendRecordNames& names) {
    const std::string& place = names.place();
    clear_temporary_folder();
    // Not while another adds to it: what that one recorded would no longer be so. A file that went has none.
    const std::optional<WritersLock> lock =
        os::path_kind(place) == os::PathKind::file ? std::optional<WritersLock>(std::in_place, place) : std::nullopt;
    return take_back_left(names);
}

}  // namespace kov
