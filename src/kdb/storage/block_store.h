// A database file as blocks, of which a bounded number are kept in memory.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>

#include "kdb/storage/storage_file.h"

namespace kov::kdb {

inline constexpr Position block_size = 1024;
using Block = std::array<char, block_size>;

// The file's header.
inline constexpr std::string_view database_magic = "KDB ";
inline constexpr Position block_size_position = 10;
inline constexpr Position free_list_position = 12;
inline constexpr Position initial_file_size = 3 * block_size;
inline constexpr Position largest_file_size = INT32_MAX / block_size * block_size;

class BlockStore {
public:
    // Fails with kdb_not_a_database unless the file has a database's header. `path` names it to the witness.
    explicit BlockStore(File file, std::string path = {});

    int block_count() const { return size_ / block_size; }

    // The block that holds a position; kdb_not_a_database for one outside the file. The holder may miss later changes.
    std::shared_ptr<const Block> block_at(Position position);
    std::string read(Position position, int size);
    // A block's link to the next, checked; 0 at the end of a chain.
    Position read_link(Position position);

    // Changes bytes of one block, in memory.
    void write(Position position, std::string_view bytes);
    size_t changed_blocks() const { return changed_.size(); }
    // Whether writing back needs the records of the changes on the disk first: it would write a block that the
    // transaction did not take (the free list's head among them), or a block taken since the last time. Blocks that
    // the transaction took and that were written once need none, since undoing the transaction gives them back whole.
    bool needs_records_on_disk() const;
    // A block that cannot be written stays changed.
    void write_back();
    // Puts on the disk what was written to the file, where anything was since the last time.
    void synchronise();

    // A block of zeros from the free list or the end of the file, in memory: the file has it with `write_back`.
    // `noted_before` says that the journal noted it as taken ahead of its taking, so that writing it back needs no
    // more records than the note, which its writer puts on the disk first.
    Position allocate(bool noted_before = false);
    // Takes back the last `allocate`, with every change to its block since: the block is where it was, in the free
    // list or beyond the file's end, and the list's head is as it was. Nothing else may have changed since.
    void give_back_last_allocation();
    // The transaction that took blocks is over: they are blocks like any other.
    void forget_taken_blocks() { taken_.clear(); }

    // Sees what another connection has written. Nothing may be changed.
    void reload();

private:
    const std::shared_ptr<Block>& fetch(Position position);
    // Keeps the clean blocks within their bound, before one more is kept.
    void make_room();

    StorageFile file_;
    Position size_ = 0;
    Position in_file_ = 0;                                    // what the file has of it
    std::unordered_map<int, std::shared_ptr<Block>> blocks_;  // by number
    std::set<int> changed_;
    int last_changed_ = -1;  // in `changed_`, where it is not -1
    bool written_since_sync_ = false;
    // By number: the blocks taken in the transaction, and those of them not written yet.
    std::set<int> taken_, unwritten_;
    // What the last `allocate` changed.
    struct Allocation {
        int number;
        std::shared_ptr<Block> block;  // as it was in the free list; null for one from the file's end
        std::string head;              // the free list's head before
        bool changed, taken, unwritten;
    };
    std::optional<Allocation> last_allocation_;
};

}  // namespace kov::kdb
