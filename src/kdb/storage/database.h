// An open database file: its rows, and the statements and transactions in which they change.
#pragma once

#include <map>
#include <memory>

#include "kdb/storage/database_lock.h"
#include "kdb/storage/journal.h"
#include "kdb/storage/table.h"

namespace kov::kdb {

// Changes are made in memory. By the end of their statement their journal records are written, and then the blocks
// they changed, so that a process that dies between statements leaves in the file what its finished statements did;
// what they did within a transaction that it did not end, the next program to hold the file undoes.
class Database {
public:
    // Read-only when writing is not wanted, when another program holds the file for writing, or when the file or its
    // journal cannot be written. Otherwise this holds the file until it is destroyed or the program ends.
    Database(std::string_view path, bool for_writing);

    const std::string& full_path() const { return full_path_; }
    bool is_read_only() const { return !journal_; }
    // The journal that the last program to hold the file left, where it is there but cannot be read: what it tells of
    // may be left to undo, so the database is read-only until an opening can read it. Empty otherwise.
    const std::string& unread_journal() const { return unread_journal_; }
    BlockStore& store() { return *store_; }
    DatabaseLock& lock() { return *lock_; }

    // The descriptors read from the catalog so far. One whose catalog row is undone is marked and leaves.
    std::map<std::string, std::shared_ptr<Table>, std::less<>> tables;

    // These three do nothing on a read-only database. After a failed commit the transaction is still open.
    void commit();
    void rollback();
    void commit_for_closing();

    // Runs `change` as one statement: when it fails, what it did to rows is undone.
    template <typename Change>
    void run_statement(Change change) {
        const Position start = begin_statement();
        try {
            change();
            journal_->mark(Record::statement_end);
            write_back();
        } catch (...) {
            undo(start, Record::statement_undone);
            throw;
        }
    }

    // Within a statement.
    void append_row(Table& table, std::string_view row);
    // Into the first free slot of systabs or syscols. Answers its position.
    Position place_catalog_row(Table& table, std::string_view row);
    void update_row(Position position, std::string_view old_row, std::string_view new_row);
    void delete_row(Position position, std::string_view row);
    // Keeps the memory that a long statement takes within bounds.
    void make_room();

    // Marks catalog rows as deleted, gives blocks to the free list and commits. No later rollback could bring them
    // back, so all of it happens, or none.
    // A table's rows of the catalog, at their places, and the first of its blocks.
    struct Removal {
        std::vector<std::pair<Position, std::string>> catalog_rows;
        Position first_block = 0;
    };
    void remove_for_good(const Removal& removal);

private:
    // What a transaction that did not end took of the file's blocks, as its journal tells it.
    struct TakenBlocks {
        // The newest first, each with whether it came from the free list.
        std::vector<std::pair<Position, bool>> blocks;
        // Where a link was written, and the block it leads to.
        std::vector<std::pair<Position, Position>> links;
        // The heads that the free list had as blocks were taken from it, the newest first.
        std::vector<Position> heads;
    };

    // False when the journal cannot be read or what it tells of cannot be undone.
    bool undo_unfinished_transaction(std::string_view path);
    // Gives the blocks back to the free list.
    void give_back(const TakenBlocks& taken);
    Position begin_statement();
    void end_transaction(bool begin_another);
    // Where the journal is long, ends it at its header; true when it did.
    bool begin_journal_anew();
    // False when a rollback's old rows could not be put on the disk.
    bool undo(Position start, Record ending);
    void write_back();
    void write_blocks();
    void modify(Position position, std::string_view bytes);
    // A block for the transaction, and its records; `link(block)` then links it into a chain. Where that or a record
    // fails, the block and its records are taken back, so that no block is left that no chain leads to.
    template <typename Link>
    Position take_block(Link link);
    // The transaction that took blocks is over.
    void forget_taken_blocks();
    // Into the block's next slot.
    void place_row(Table& table, Position block, std::string_view row);
    // The table's last block when it has a free slot, else 0.
    Position block_with_room(Table& table);

    std::string full_path_;
    std::string unread_journal_;
    std::unique_ptr<DatabaseLock> lock_;
    std::optional<BlockStore> store_;
    std::unique_ptr<Journal> journal_;
    Position transaction_start_ = 0;
    // A transaction that changed nothing needs no commit on the disk.
    bool changed_since_commit_ = false;
    // Blocks beyond the file's end that the transaction noted as taken before it took them, up to `noted_ahead_end_`;
    // and how many it noted the last time.
    Position noted_ahead_end_ = 0;
    int noted_last_ = 0;
};

// Where a row of systabs has its table's first block.
inline constexpr Position first_block_offset = 43;

}  // namespace kov::kdb
