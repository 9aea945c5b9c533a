// The log from which statements and transactions are undone, also those that a killed program left unfinished.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "kdb/storage/storage_file.h"

namespace kov::kdb {

enum class Record : char {
    transaction_begin = 'B',
    commit = 'C',
    rollback = 'R',
    statement_begin = 'b',
    statement_end = 'c',
    statement_undone = 'r',
    block_taken = 'A',
    blocks_freed = 'F',
    inserted = 'I',
    modified = 'M',
    deleted = 'D',
    updated = 'U',
};

// The journal's positions have 31 bits. It takes no more changes from here, a little before the end of what a position
// can say, so that a rollback can still be noted. Tests set it lower.
extern Position journal_limit_for_changes;
// Once a transaction has ended, a journal that holds more than this, or more than half its limit, is begun anew, so
// that a database kept open for long keeps taking changes. Tests set it lower.
extern Position journal_begun_anew_beyond;

// A row that a transaction changed: what undoing the change writes back at its place, the row inserted or the row as
// it was before it was deleted or updated; and for an update, the row it made. Or the end of the free list that
// blocks were freed to: undoing ends the list there again, and `new_row` is the link to the first block freed. Or
// other bytes that it changed, in `image`, which rows do not undo: a link, a count of slots, a table's first block in
// its catalog row, or the free list's head. Or a block taken, at `position`, with no bytes. The bytes are valid for
// as long as the call that hands the change over.
struct RowChange {
    Record type;
    Position position;
    std::string_view image;
    std::string_view new_row;
};

// Records gather in memory until `flush`. Those that cannot be written stay there, where undoing still finds them.
class Journal {
public:
    // The journal's file beside the database.
    static std::string path(std::string_view database_path);
    // Starts the journal of a database anew, keeping the previous one, and puts it on the disk under its name. Null
    // when it cannot be made.
    static std::unique_ptr<Journal> create(std::string_view database_path);
    // Hands `undo` the rows changed, the free list's ends moved, the blocks taken and the other bytes changed by the
    // last transaction of the journal that `create` would keep, when the journal ends before that transaction did, the
    // newest first, one at a time as they are read back; none when it ended. The journal's last records tell it. Where
    // they are not whole back to the last transaction's mark, as a write that a kill interrupted leaves them, the
    // journal ends before its first record that is not whole: blocks are written only after the records of their
    // changes. Fails with kdb_file_error where the journal is there but cannot be read; nothing is handed over unless
    // every record of the transaction is whole.
    // First, once, `changed_at` is given the places of the rows that the transaction inserted, deleted or updated, one
    // for each change, in no order.
    using ChangeVisitor = std::function<void(const RowChange& change)>;
    using PlacesVisitor = std::function<void(std::vector<Position>& places)>;
    static void visit_rows_left_unfinished(std::string_view database_path, const PlacesVisitor& changed_at,
                                           const ChangeVisitor& undo);

    // Where the next record begins.
    Position end() const { return written_ + static_cast<Position>(pending_.size()); }
    size_t pending_size() const { return pending_.size(); }

    void mark(Record type);
    void note_block_taken(Position block);
    void note_blocks_freed(Position link, Position first_block);
    // `image` is the new bytes of I and M records, and the old row of D and U records.
    void note_bytes(Record type, Position position, std::string_view image, std::string_view new_row = {});

    void flush();
    // Flushes, and puts on the disk what was written and where the file ends, where either changed since the last time.
    void synchronise();
    // False from a `cut_back`, a `begin_anew` or a failed write until the file, cut where what was written ends, is so
    // on the disk: no block may be written before, even one that needs no records, or the disk could keep a record
    // taken back over what was written after it.
    bool end_on_disk() const { return end_on_disk_; }
    // Takes back the records from `start` on, which have not been flushed.
    void retract(Position start) { pending_.resize(static_cast<size_t>(start - written_)); }
    // The same for records that have been written: the file ends at `start` again, on the disk before anything more is
    // written or synchronised, so that the disk keeps no record taken back, as a commit that could not reach it.
    void cut_back(Position start);
    // Whether the journal holds enough to be begun anew once its transaction has ended.
    bool is_long() const;
    // Ends the file at its header again, on the disk before anything more is written, so that no record left beyond it
    // can be read as one of the next transaction's: for a journal whose transactions have ended and whose changes are
    // on the disk. Takes back what waits to be written too. The next write synchronises the shorter file first; until
    // then a power failure may leave the longer one, whose transactions have all ended. Fails only where the file
    // keeps its length, and then changes nothing.
    void begin_anew();
    // Takes back the records that wait to be written where each tells of a row inserted, deleted or updated, or of a
    // statement's beginning or end; else, where another waits, none.
    void forget_rows_waiting();

    // Hands over the rows that were inserted, deleted or updated after `start`, the newest first.
    using RowVisitor = std::function<void(Record type, Position position, std::string_view image)>;
    void visit_rows_back_to(Position start, const RowVisitor& visit);

private:
    Journal(File file, std::string path) : file_(std::move(file), std::move(path)) {}

    void add(Record type, std::initializer_list<std::string_view> fields);
    // Cuts the file where what was written ends and puts that on the disk.
    void end_file_on_disk();
    std::string read(Position from, Position to);

    StorageFile file_;
    Position written_ = 0;
    Position synchronised_ = 0;
    bool end_on_disk_ = true;
    std::string pending_;
};

}  // namespace kov::kdb
