#include "kdb/storage/table.h"

#include <algorithm>

#include "kdb/failure.h"

namespace kov::kdb {

kdb_table_rec::kdb_table_rec(std::string table_name, const std::vector<kdb_column_rec>& definitions)
    : name(std::move(table_name)) {
    for (const kdb_column_rec& definition : definitions) {
        const int size = storage_size(definition);
        require(size <= longest_row - row_length - short_size, kdb_row_too_long);
        columns.push_back({definition, row_length, size});
        row_length += size + short_size;
    }
}

int kdb_table_rec::find_column(std::string_view column_name) const {
    const auto found = std::ranges::find(columns, column_name, &StoredColumn::name);
    return found == columns.end() ? -1 : static_cast<int>(found - columns.begin());
}

std::string kdb_table_rec::make_row(std::initializer_list<Value> values) const {
    require(values.size() == columns.size(), kdb_not_a_database);
    std::string row(static_cast<size_t>(row_length), row_live);
    auto column = columns.begin();
    for (const Value& value : values) write_column(row.data(), *column++, value);
    return row;
}

int used_slots(BlockStore& store, const Table& table, Position block) {
    const int count = decode_short(store.read(block + slot_count_offset, short_size).data());
    require(count >= 0 && count <= table.slots_in(block), kdb_not_a_database);
    return count;
}

Position end_of_chain(BlockStore& store, Position block) {
    for (int length = 1; const Position next = store.read_link(block); block = next) {
        require(++length <= store.block_count(), kdb_not_a_database);  // or it runs in a circle
    }
    return block;
}

const char* kdb_cursor::next_slot() {
    while (slot_ == slot_count_) {
        if (next_block_ == 0) return nullptr;
        require(++blocks_visited_ <= store_.block_count(), kdb_not_a_database);
        block_position_ = next_block_;
        next_block_ = store_.read_link(block_position_);
        slot_ = 0;
        slot_count_ = used_slots(store_, table_, block_position_);
        block_ = store_.block_at(block_position_);
    }
    return block_->data() + table_.slot_position(block_position_ % block_size, slot_++);
}

const char* kdb_cursor::next() {
    const char* row = next_slot();
    while (row && *row != row_live) row = next_slot();
    return row;
}

}  // namespace kov::kdb
