// Tables: chains of blocks that hold rows of one length.
#pragma once

#include <vector>

#include "kdb/storage/block_store.h"
#include "kdb/storage/encoding.h"

namespace kov::kdb {

// A block begins with the link to the next and the number of its slots.
inline constexpr Position slot_count_offset = long_size;
inline constexpr Position block_header_size = long_size + short_size;
// The last byte of a block is never used.
inline constexpr int longest_row = block_size - block_header_size - 1;

// The first byte of a row.
enum RowStatus : char { row_live = 0, row_deleted = 1 };

struct kdb_table_rec {
    // Fails with kdb_row_too_long.
    kdb_table_rec(std::string table_name, const std::vector<kdb_column_rec>& definitions);

    // -1 when there is none.
    int find_column(std::string_view column_name) const;
    // A live row with a value for each column.
    std::string make_row(std::initializer_list<Value> values) const;

    int slots_in(Position block) const { return (longest_row - block % block_size) / row_length; }
    Position slot_position(Position block, int slot) const { return block + block_header_size + slot * row_length; }

    std::string name;
    std::vector<StoredColumn> columns;
    int row_length = 1;
    Position catalog_row = 0;  // in systabs
    Position first_block = 0;  // 0: it has never held a row
    Position last_block = 0;   // 0: not known yet
    int open_selects = 0;
    bool dropped = false;  // statements prepared on it still hold the record
};

using Table = kdb_table_rec;

// Fails with kdb_not_a_database when the count is impossible.
int used_slots(BlockStore& store, const Table& table, Position block);
// The last block of the chain that begins at `block`.
Position end_of_chain(BlockStore& store, Position block);

// Visits a table's slots in the order of the file.
class kdb_cursor {
public:
    kdb_cursor(BlockStore& store, const Table& table) : store_(store), table_(table), next_block_(table.first_block) {}

    // The next live row, or the next slot whatever its status; null at the end. Valid until the next call.
    const char* next();
    const char* next_slot();
    // Of the row just given.
    Position position() const { return table_.slot_position(block_position_, slot_ - 1); }

private:
    BlockStore& store_;
    const Table& table_;
    Position next_block_;
    Position block_position_ = 0;
    std::shared_ptr<const Block> block_;
    int slot_ = 0;
    int slot_count_ = 0;
    int blocks_visited_ = 0;
};

}  // namespace kov::kdb
