#include "runtime/append_record.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <utility>
#include <vector>

#include "runtime/file_name.h"
#include "runtime/format.h"
#include "runtime/messages.h"
#include "runtime/os.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view record_extension = ".kovundo";
constexpr std::string_view first_line = "kovrun append 1";
// The last line: a record cut short as it was written, which says nothing true, has none.
constexpr std::string_view last_line = "end";
// Far more than a record takes: a larger file of that name is none.
constexpr size_t longest_record = 512;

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
bool may_be_a_record(std::string_view text) { return first_line.starts_with(text) || text.starts_with(first_line); }

std::optional<std::string> read_small_file(std::FILE* file) {
    std::string text(longest_record + 1, '\0');
    const size_t count = std::fread(text.data(), 1, text.size(), file);
    if (std::ferror(file) || count > longest_record) return std::nullopt;
    text.resize(count);
    return text;
}

}  // namespace

std::string append_record_path(std::string_view place) { return std::string(place) + std::string(record_extension); }

std::string append_record_note_path(const FileIdentity& file) {
    return join_path(os::temporary_directory(),
                     "kovundo-" + std::to_string(file.volume) + "-" + std::to_string(file.index));
}

std::string append_record_text(const AppendRecord& record) {
    std::string text = std::string(first_line) + "\nlength " + std::to_string(record.length) + "\n";
    if (record.file)
        text += "file " + std::to_string(record.file->volume) + " " + std::to_string(record.file->index) + "\n";
    if (record.stamp) {
        text += "stamp " + std::to_string(record.stamp->accessed) + " " + std::to_string(record.stamp->modified) + " " +
                std::to_string(record.stamp->attributes) + "\n";
    }
    return text + std::string(last_line) + "\n";
}

std::optional<AppendRecord> read_append_record(std::string_view text) {
    const std::vector<std::string_view> lines = split_lines(text);
    if (lines.size() < 3 || lines.front() != first_line || lines.back() != last_line) return std::nullopt;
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
        }
        if (!read) return std::nullopt;
    }
    if (!has_length) return std::nullopt;
    return record;
}

std::unique_ptr<HeldAppendRecord> HeldAppendRecord::write(const std::string& place, const AppendRecord& record) {
    std::string path = append_record_path(place);
    File file = os::create_new_file(path);
    if (!file) return nullptr;
    const std::string text = append_record_text(record);
    // Held from the first: one that another replacement finds empty is not taken for a record left unwritten.
    const bool written = os::try_lock_for_writing(file.get()) &&
                         std::fwrite(text.data(), 1, text.size(), file.get()) == text.size() &&
                         rt_fsync(file.get()) == 0;
    if (!written) {
        file.reset();
        remove_file(path);
        return nullptr;
    }
    std::string note;
    if (record.file && os::name_count(place) > 1) {
        note = append_record_note_path(*record.file);
        // A note standing there leads nowhere the output's take-back would follow, or to another run's append under
        // way, which its own name still finds: this record takes it. Not synced: a note lost with the machine leaves
        // only the other names without the way to the record.
        remove_file(note);
        File written = os::create_new_file(note);
        const std::string where = path + "\n";
        if (!written || std::fwrite(where.data(), 1, where.size(), written.get()) != where.size() ||
            rt_fclose(std::move(written)) != 0) {
            remove_file(note);
            note.clear();
        }
    }
    return std::unique_ptr<HeldAppendRecord>(new HeldAppendRecord(std::move(path), std::move(file), std::move(note)));
}

bool HeldAppendRecord::take_away() {
    if (!file_) return true;
    // Emptied down to the disk first: an empty record claims nothing, whether its name goes or not.
    const bool emptied = rt_ftruncate(file_.get(), 0) == 0 && rt_fsync(file_.get()) == 0;
    file_.reset();
    const bool removed = remove_file(path_);
    if (!note_.empty()) remove_file(note_);
    return emptied || removed;
}

namespace {

std::optional<FileIdentity> identity_of(const std::string& path) {
    const File file = rt_fopen(path, OpenMode::read);
    return file ? os::file_identity(file.get()) : std::nullopt;
}

bool take_back_with(const std::string& path, const std::string& place) {
    if (os::path_kind(path) != os::PathKind::file) return true;
    File record = rt_fopen(path, OpenMode::update);
    if (!record || !os::try_lock_for_writing(record.get())) return true;
    const std::optional<std::string> text = read_small_file(record.get());
    if (!text || !may_be_a_record(*text)) return true;
    const auto forget = [&] {
        record.reset();
        remove_file(path);
        return true;
    };
    // A record whose writing stopped: nothing was added after it.
    const std::optional<AppendRecord> found = read_append_record(*text);
    if (!found) return forget();
    // The file went since: one that takes its name later is another, which the system may give the same identity.
    if (os::path_kind(place) != os::PathKind::file) return forget();
    File file = rt_fopen(place, OpenMode::update);
    if (file && found->file && os::file_identity(file.get()) != found->file) return forget();
    const int64_t size = file ? rt_file_size(file.get()) : -1;
    // Nothing was added, or the file was made shorter since by others, who knew what they left.
    if (size >= 0 && size <= found->length) return forget();
    if (size >= 0 && rt_ftruncate(file.get(), found->length) == 0) {
        if (found->stamp) os::restamp(file.get(), *found->stamp);
        // On the disk before the record goes, which it would otherwise outlive.
        if (rt_fsync(file.get()) == 0) {
            file.reset();
            return forget();
        }
    }
    report(Report::error, format_text("What an output that never ended added to %s could not be taken away.", place));
    return false;
}

}  // namespace

bool take_back_unfinished_append(const std::string& place) {
    if (!take_back_with(append_record_path(place), place)) return false;
    if (os::path_kind(place) != os::PathKind::file || os::name_count(place) < 2) return true;
    const std::optional<FileIdentity> identity = identity_of(place);
    if (!identity) return true;
    const std::string note = append_record_note_path(*identity);
    const std::optional<std::string> text = os::path_kind(note) == os::PathKind::file ? read_file(note) : std::nullopt;
    if (!text) return true;
    const std::string path(trim(*text));
    // Only a record beside a name of this very file is taken: a note left by one whose file went leads nowhere.
    const std::string_view name(path.data(), path.size() - std::min(path.size(), record_extension.size()));
    const bool leads_to_record =
        path.ends_with(record_extension) && !name.empty() && identity_of(std::string(name)) == identity;
    if (leads_to_record && !take_back_with(path, place)) return false;
    // The note goes with its record, and stays with one that an append under way holds.
    if (!leads_to_record || os::path_kind(path) != os::PathKind::file) remove_file(note);
    return true;
}

}  // namespace kov
