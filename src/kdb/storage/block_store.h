// A database file as blocks, of which a bounded number are kept in memory.
#pragma once

#include <array>
#include <memory>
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
    // A block that cannot be written stays changed. A link written leads to a block that is on the disk already.
    void write_back();
    // Puts on the disk what was written to the file, where anything was since the last time.
    void synchronise();

    // A block of zeros from the free list or the end of the file, written there at once.
    Position allocate();

    // Sees what another connection has written. Nothing may be changed.
    void reload();

private:
    const std::shared_ptr<Block>& fetch(Position position);

    StorageFile file_;
    Position size_ = 0;
    std::unordered_map<int, std::shared_ptr<Block>> blocks_;  // by number
    std::set<int> changed_;
    bool written_since_sync_ = false;
    // Blocks taken since the last synchronisation, which a link written could lead to.
    bool taken_since_sync_ = false;
};

}  // namespace kov::kdb
