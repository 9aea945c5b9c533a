#include "kdb/storage/journal.h"

#include <algorithm>

#include "kdb/failure.h"
#include "kdb/storage/encoding.h"
#include "runtime/file_name.h"

namespace kov::kdb {
namespace {

constexpr std::string_view header("KDBJ\0\1\0\1", 8);
constexpr std::string_view record_types = "BCRbcrAFIMDU";

constexpr Position longest_record = 4096;
constexpr Position read_window = 16 * longest_record;
// Changes stop a little before the end of what a position can say, so that a rollback can still be noted.
constexpr Position limit_for_marks = INT32_MAX - longest_record;
constexpr Position limit_for_changes = limit_for_marks - read_window;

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

}  // namespace

std::unique_ptr<Journal> Journal::create(std::string_view database_path) {
    const std::string path = path_with_prefix(database_path, "j1");
    if (file_exists(path)) rename_file(path, path_with_prefix(database_path, "j0"));
    try {
        std::unique_ptr<Journal> journal(new Journal(rt_fopen(path, OpenMode::create_update)));
        journal->pending_ = header;
        journal->flush();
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

void Journal::add(Record type, std::initializer_list<std::string_view> fields) {
    const Position start = end();
    require(start < (fields.size() == 0 ? limit_for_marks : limit_for_changes), kdb_file_error);
    pending_ += static_cast<char>(type);
    for (const std::string_view field : fields) pending_ += field;
    char link[long_size];
    encode_number<long_size>(link, start);
    pending_.append(link, long_size);
}

void Journal::flush() {
    if (pending_.empty()) return;
    file_.write(written_, pending_);
    written_ = end();
    pending_.clear();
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
