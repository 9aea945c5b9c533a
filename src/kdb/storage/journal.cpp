#include "kdb/storage/journal.h"

#include <algorithm>
#include <optional>

#include "kdb/failure.h"
#include "kdb/storage/encoding.h"
#include "kdb/storage/table.h"
#include "runtime/file_name.h"

namespace kov::kdb {
namespace {

constexpr std::string_view header("KDBJ\0\1\0\1", 8);
constexpr std::string_view record_types = "BCRbcrAFIMDU";

constexpr Position longest_record = 4096;
// An update's record, of the longest row before and after, is the longest.
static_assert(1 + long_size + short_size + 2 * longest_row + long_size <= longest_record);
constexpr Position read_window = 16 * longest_record;

std::string path_with_prefix(std::string_view database_path, std::string_view prefix) {
    return std::string(directory_part(database_path)).append(prefix).append(base_name(database_path));
}

// `record` lacks its link.
void visit_row(std::string_view record, const Journal::RowVisitor& visit) {
    require(!record.empty() && record_types.find(record.front()) != std::string_view::npos, kdb_internal);
    const auto type = static_cast<Record>(record.front());
    if (type != Record::inserted && type != Record::deleted && type != Record::updated) return;
    constexpr size_t image_offset = 1 + long_size + short_size;
    require(record.size() > image_offset, kdb_internal);
    const int32_t length = decode_short(&record[1 + long_size]);
    require(length > 0 && image_offset + static_cast<size_t>(length) <= record.size(), kdb_internal);
    visit(type, decode_long(&record[1]), record.substr(image_offset, static_cast<size_t>(length)));
}

// The length of the record at the start of `bytes`, its link with it, when `bytes` hold it whole; else 0.
size_t whole_record_length(std::string_view bytes) {
    if (bytes.empty()) return 0;
    size_t fields = 0;
    switch (static_cast<Record>(bytes.front())) {
        case Record::transaction_begin:
        case Record::commit:
        case Record::rollback:
        case Record::statement_begin:
        case Record::statement_end:
        case Record::statement_undone: break;
        case Record::block_taken: fields = long_size; break;
        case Record::blocks_freed: fields = 2 * long_size; break;
        case Record::inserted:
        case Record::modified:
        case Record::deleted:
        case Record::updated: {
            constexpr size_t image_offset = 1 + long_size + short_size;
            if (bytes.size() < image_offset) return 0;
            const int32_t length = decode_short(&bytes[1 + long_size]);
            if (length <= 0) return 0;
            const size_t images = bytes.front() == static_cast<char>(Record::updated) ? 2 : 1;
            fields = long_size + short_size + images * static_cast<size_t>(length);
            break;
        }
        default: return 0;
    }
    const size_t length = 1 + fields + long_size;
    return length <= bytes.size() ? length : 0;
}

// Reads a journal from its start, a record at a time.
class ForwardReader {
public:
    ForwardReader(StorageFile& file, int64_t size) : file_(file), size_(size) {}

    // The next record whole, its link checked, without the link; empty at the end, at a record cut short and at one
    // that makes no sense.
    std::string_view next() {
        at_ += static_cast<int64_t>(taken_);
        taken_ = 0;
        fill(2 * read_window);  // more than the longest record
        const std::string_view rest = std::string_view(window_).substr(static_cast<size_t>(at_ - window_start_));
        const size_t length = whole_record_length(rest);
        if (length == 0 || decode_long(&rest[length - long_size]) != at_) return {};
        taken_ = length;
        return rest.substr(0, length - long_size);
    }
    // Where the record that `next` gave last ends, its link with it.
    int64_t end_of_record() const { return at_ + static_cast<int64_t>(taken_); }

private:
    // At least `count` bytes from the reader's place in the window, where the file has them. The window takes `count`
    // bytes more at a time, so that what it holds moves to its front once for every `count` bytes read, not for every
    // record.
    void fill(int64_t count) {
        const int64_t held = window_start_ + static_cast<int64_t>(window_.size()) - at_;
        if (held >= count || window_start_ + static_cast<int64_t>(window_.size()) == size_) return;
        window_.erase(0, static_cast<size_t>(at_ - window_start_));
        window_start_ = at_;
        const auto more = static_cast<size_t>(std::min(count, size_ - at_ - held));
        const size_t old_size = window_.size();
        window_.resize(old_size + more);
        file_.read(at_ + held, std::span(window_).subspan(old_size));
    }

    StorageFile& file_;
    int64_t size_;
    std::string window_;
    int64_t window_start_ = static_cast<int64_t>(header.size());
    int64_t at_ = window_start_;
    size_t taken_ = 0;
};

// Reads a journal from its end back, a record at a time.
class BackwardReader {
public:
    BackwardReader(StorageFile& file, int64_t size) : file_(file), at_(size), window_start_(size) {}

    // The record that ends at the reader's place whole, its link checked, without the link; empty at the header and
    // where the bytes before the place end no whole record.
    std::string_view previous() {
        constexpr int64_t shortest_record = 1 + long_size;
        if (at_ - static_cast<int64_t>(header.size()) < shortest_record) return {};
        hold(at_ - long_size);
        const int64_t start = decode_long(&window_[static_cast<size_t>(at_ - long_size - window_start_)]);
        // Bytes that a kill cut short end in what may read as any position: no more than a record is read for them.
        if (start < std::max<int64_t>(header.size(), at_ - longest_record) || start > at_ - shortest_record) return {};
        hold(start);
        const std::string_view record = std::string_view(window_).substr(static_cast<size_t>(start - window_start_),
                                                                         static_cast<size_t>(at_ - start));
        if (whole_record_length(record) != record.size()) return {};
        at_ = start;
        return record.substr(0, record.size() - long_size);
    }

    bool at_header() const { return at_ == static_cast<int64_t>(header.size()); }
    // Where the record that `previous` gave last begins.
    int64_t place() const { return at_; }

private:
    // The window holds the bytes from `from` to the reader's place. It takes twice the bytes it took before, up to a
    // window's worth, so that the usual few records at the end take a small read and a long transaction few of them.
    void hold(int64_t from) {
        if (from >= window_start_) return;
        const int64_t bytes =
            std::clamp<int64_t>(2 * static_cast<int64_t>(window_.size()), longest_record, read_window);
        window_start_ = std::max<int64_t>(0, std::min(from, at_ - bytes));
        window_.resize(static_cast<size_t>(at_ - window_start_));
        file_.read(window_start_, window_);
    }

    StorageFile& file_;
    int64_t at_;
    std::string window_;
    int64_t window_start_;
};

bool is_transaction_mark(Record type) {
    return type == Record::transaction_begin || type == Record::commit || type == Record::rollback;
}

// What undoing the record writes back, where it writes any, handed to `undo`.
void visit_change(std::string_view record, const Journal::ChangeVisitor& undo) {
    static constexpr char end_of_list[long_size] = {};
    const auto type = static_cast<Record>(record.front());
    if (type == Record::block_taken) {
        undo({type, decode_long(&record[1]), "", ""});
        return;
    }
    if (type == Record::blocks_freed) {
        undo({type, decode_long(&record[1]), std::string_view(end_of_list, long_size),
              record.substr(1 + long_size, long_size)});
        return;
    }
    if (type == Record::modified) {
        constexpr size_t bytes_offset = 1 + long_size + short_size;
        const auto length = static_cast<size_t>(decode_short(&record[1 + long_size]));
        undo({type, decode_long(&record[1]), record.substr(bytes_offset, length), ""});
        return;
    }
    visit_row(record, [&](Record row_type, Position position, std::string_view image) {
        // An update's record ends with the row it made, as long as the row it changed.
        const std::string_view new_row = row_type == Record::updated ? record.substr(record.size() - image.size()) : "";
        undo({row_type, position, image, new_row});
    });
}

// The place of the row that the record inserted, deleted or updated, where it is such a record.
std::optional<Position> row_changed(std::string_view record) {
    const auto type = static_cast<Record>(record.front());
    if (type != Record::inserted && type != Record::deleted && type != Record::updated) return std::nullopt;
    return decode_long(&record[1]);
}

// Where the records of a transaction that the journal leaves open lie: from just after its mark to the end of the last
// whole record; and the places of the rows that they change.
struct OpenTransaction {
    int64_t first_record;
    int64_t end;
    std::vector<Position> places;
};

// The last transaction that the records read from the start leave open.
std::optional<OpenTransaction> left_open_reading_forward(StorageFile& file, int64_t size) {
    ForwardReader reader(file, size);
    std::optional<OpenTransaction> open;
    for (std::string_view record = reader.next(); !record.empty(); record = reader.next()) {
        const auto type = static_cast<Record>(record.front());
        if (is_transaction_mark(type)) {
            open.reset();
            if (type == Record::transaction_begin) open = OpenTransaction{reader.end_of_record(), 0, {}};
        }
        if (!open) continue;
        open->end = reader.end_of_record();
        if (const std::optional<Position> place = row_changed(record)) open->places.push_back(*place);
    }
    return open;
}

// A journal that is whole from its start to its end gives the same answer read either way, and read back from its end
// the answer is found at the last transaction's mark: after a session that ended its transaction, among the last
// records. Only a journal whose records back to that mark are not all whole, as a kill during a write leaves it, is
// read from its start.
std::optional<OpenTransaction> left_open(StorageFile& file, int64_t size) {
    BackwardReader reader(file, size);
    std::vector<Position> places;
    for (std::string_view record = reader.previous(); !record.empty(); record = reader.previous()) {
        const auto type = static_cast<Record>(record.front());
        if (const std::optional<Position> place = row_changed(record)) places.push_back(*place);
        if (!is_transaction_mark(type)) continue;
        if (type != Record::transaction_begin) return std::nullopt;
        return OpenTransaction{reader.place() + static_cast<int64_t>(record.size() + long_size), size,
                               std::move(places)};
    }
    // Records without a transaction's mark, all whole, begin no transaction.
    if (reader.at_header()) return std::nullopt;
    return left_open_reading_forward(file, size);
}

}  // namespace

// Marks go on for a window's worth, where changes stop.
Position journal_limit_for_changes = INT32_MAX - longest_record - read_window;
Position journal_begun_anew_beyond = 1 << 20;

std::string Journal::path(std::string_view database_path) { return path_with_prefix(database_path, "j1"); }

// The transaction's records are read back twice: once to find where it begins, that its records are whole and the
// places of its rows, and once to hand them over, so that no more than a window of them is held at a time however
// long it was.
void Journal::visit_rows_left_unfinished(std::string_view database_path, const PlacesVisitor& changed_at,
                                         const ChangeVisitor& undo) {
    const std::string path = Journal::path(database_path);
    if (!file_exists(path)) return;
    StorageFile file(rt_fopen(path, OpenMode::read));
    const int64_t size = file.size();
    if (size < std::ssize(header)) return;
    std::string start(header.size(), '\0');
    file.read(0, start);
    if (start != header) return;

    std::optional<OpenTransaction> open = left_open(file, size);
    if (!open) return;
    changed_at(open->places);
    BackwardReader reader(file, open->end);
    while (reader.place() > open->first_record) {
        const std::string_view record = reader.previous();
        // The records were whole a moment ago: the journal changed under the opening that holds the file.
        require(!record.empty(), kdb_file_error);
        visit_change(record, undo);
    }
}

// The new journal's name is on the disk before any block is written that it tells how to undo: a power failure could
// otherwise leave the previous journal under its name, or none.
std::unique_ptr<Journal> Journal::create(std::string_view database_path) {
    const std::string path = Journal::path(database_path);
    if (file_exists(path)) {
        const std::string previous = path_with_prefix(database_path, "j0");
        if (rename_file(path, previous) && storage_witness) storage_witness->renamed(path, previous);
    }
    try {
        std::unique_ptr<Journal> journal(new Journal(rt_fopen(path, OpenMode::create_update), path));
        if (storage_witness) storage_witness->created(path);
        journal->pending_ = header;
        journal->flush();
        journal->file_.sync_name();
        journal->synchronised_ = journal->written_;
        return journal;
    } catch (const Failure&) {
        remove_file(path);
        return nullptr;
    }
}

void Journal::mark(Record type) { add(type, {}); }

void Journal::note_block_taken(Position block) { add(Record::block_taken, {long_bytes(block)}); }

void Journal::note_blocks_freed(Position link, Position first_block) {
    add(Record::blocks_freed, {long_bytes(link), long_bytes(first_block)});
}

void Journal::note_bytes(Record type, Position position, std::string_view image, std::string_view new_row) {
    add(type, {long_bytes(position), short_bytes(static_cast<int32_t>(image.size())), image, new_row});
}

// A record is added whole or not at all.
void Journal::add(Record type, std::initializer_list<std::string_view> fields) {
    const Position start = end();
    const Position limit = journal_limit_for_changes;
    require(start < (fields.size() == 0 ? limit + read_window : limit), kdb_file_error);
    const size_t size = pending_.size();
    try {
        pending_ += static_cast<char>(type);
        for (const std::string_view field : fields) pending_ += field;
        char link[long_size];
        encode_number<long_size>(link, start);
        pending_.append(link, long_size);
    } catch (...) {
        pending_.resize(size);
        throw;
    }
}

// A write that fails may have put some of its records in the file, whole ones among them, as a full disk lets in what
// it has room for: the file is cut back to what was written before it, at once where it can be, and before the next
// write or synchronisation in any case.
void Journal::flush() {
    if (pending_.empty()) return;
    if (!end_on_disk_) end_file_on_disk();
    try {
        file_.write(written_, pending_);
    } catch (const Failure&) {
        end_on_disk_ = false;
        try {
            file_.truncate(written_);
        } catch (const Failure&) {
            // The next write or synchronisation cuts it first.
        }
        throw;
    }
    written_ = end();
    pending_.clear();
}

void Journal::cut_back(Position start) {
    pending_.clear();
    if (start >= written_) return;
    written_ = start;
    synchronised_ = std::min(synchronised_, start);
    end_on_disk_ = false;
    file_.truncate(start);
}

bool Journal::is_long() const { return end() > std::min(journal_begun_anew_beyond, journal_limit_for_changes / 2); }

void Journal::begin_anew() {
    const auto start = static_cast<Position>(header.size());
    file_.truncate(start);
    pending_.clear();
    written_ = synchronised_ = start;
    end_on_disk_ = false;
}

void Journal::forget_rows_waiting() {
    constexpr std::string_view rows_and_statements = "IDUbcr";
    for (std::string_view rest = pending_; !rest.empty();) {
        const size_t length = whole_record_length(rest);
        require(length > 0, kdb_internal);
        if (rows_and_statements.find(rest.front()) == std::string_view::npos) return;
        rest.remove_prefix(length);
    }
    pending_.clear();
}

void Journal::synchronise() {
    flush();
    if (synchronised_ == written_ && end_on_disk_) return;
    if (end_on_disk_)
        file_.sync();
    else
        end_file_on_disk();
    synchronised_ = written_;
}

void Journal::end_file_on_disk() {
    file_.truncate(written_);
    file_.sync();
    end_on_disk_ = true;
}

std::string Journal::read(Position from, Position to) {
    std::string bytes(static_cast<size_t>(std::max(std::min(to, written_) - from, 0)), '\0');
    if (!bytes.empty()) file_.read(from, bytes);
    const Position first_pending = std::max(from, written_);
    if (to > first_pending)
        bytes.append(pending_, static_cast<size_t>(first_pending - written_), static_cast<size_t>(to - first_pending));
    return bytes;
}

void Journal::visit_rows_back_to(Position start, const RowVisitor& visit) {
    std::string window;
    Position window_start = end();
    for (Position record_end = end(); record_end > start;) {
        if (window_start > start && record_end - window_start < longest_record) {
            window_start = std::max(start, record_end - read_window);
            window = read(window_start, record_end);
        }
        const Position link = record_end - long_size;
        require(link > window_start, kdb_internal);
        const Position record = decode_long(&window[link - window_start]);
        require(record >= window_start && record < link, kdb_internal);
        visit_row(std::string_view(window).substr(record - window_start, link - record), visit);
        record_end = record;
    }
}

}  // namespace kov::kdb
