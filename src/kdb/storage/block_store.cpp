#include "kdb/storage/block_store.h"

#include <algorithm>
#include <iterator>

#include "kdb/failure.h"
#include "kdb/storage/encoding.h"

namespace kov::kdb {
namespace {

constexpr size_t most_clean_blocks = 4096;
constexpr int blocks_read_together = 16;

std::string_view bytes_of(const Block& block) { return {block.data(), block.size()}; }

}  // namespace

BlockStore::BlockStore(File file, std::string path) : file_(std::move(file), std::move(path)) {
    reload();
    require(size_ >= initial_file_size && read(0, database_magic.size()) == database_magic, kdb_not_a_database);
    require(read(block_size_position, short_size) == short_bytes(block_size), kdb_not_a_database);
}

void BlockStore::reload() {
    blocks_.clear();
    // Part of a block at the end is what a failed write left.
    size_ = static_cast<Position>(std::min<int64_t>(file_.size(), largest_file_size)) / block_size * block_size;
    in_file_ = size_;
}

// Changed blocks stay until they are written.
void BlockStore::make_room() {
    if (blocks_.size() - changed_.size() < most_clean_blocks) return;
    std::erase_if(blocks_, [&](const auto& entry) { return !changed_.contains(entry.first); });
}

const std::shared_ptr<Block>& BlockStore::fetch(Position position) {
    require(position >= 0 && position < size_, kdb_not_a_database);
    const int number = position / block_size;
    if (const auto found = blocks_.find(number); found != blocks_.end()) return found->second;
    make_room();
    // Blocks taken and not yet written are kept, so that the block is in the file.
    const int first = number - number % blocks_read_together;
    const int count = std::min(blocks_read_together, in_file_ / block_size - first);
    std::string bytes(static_cast<size_t>(count) * block_size, '\0');
    file_.read(first * block_size, bytes);
    for (int i = 0; i < count; ++i) {
        std::shared_ptr<Block>& block = blocks_[first + i];
        if (block) continue;
        block = std::make_shared<Block>();
        std::copy_n(&bytes[static_cast<size_t>(i) * block_size], block_size, block->begin());
    }
    return blocks_[number];
}

std::shared_ptr<const Block> BlockStore::block_at(Position position) { return fetch(position); }

std::string BlockStore::read(Position position, int size) {
    return std::string(bytes_of(*fetch(position)).substr(position % block_size, size));
}

Position BlockStore::read_link(Position position) {
    const Position link = decode_long(read(position, long_size).data());
    require(link >= 0 && link < size_ && link % block_size == 0, kdb_not_a_database);
    return link;
}

void BlockStore::write(Position position, std::string_view bytes) {
    Block& block = *fetch(position);
    require(position % block_size + std::ssize(bytes) <= block_size, kdb_not_a_database);
    std::ranges::copy(bytes, block.begin() + position % block_size);
    if (const int number = position / block_size; number != last_changed_) {
        changed_.insert(number);
        last_changed_ = number;
    }
}

bool BlockStore::needs_records_on_disk() const {
    return std::ranges::any_of(changed_,
                               [&](int number) { return !taken_.contains(number) || unwritten_.contains(number); });
}

// Neighbours go in one write; a block alone is written from where it is kept. The blocks beyond the file's end go
// first, so that a process killed while writing leaves no link to a block that the file does not yet have: the blocks
// that no link leads to yet are given back by the next opening.
void BlockStore::write_back() {
    if (changed_.empty()) return;
    last_changed_ = -1;
    written_since_sync_ = true;
    std::string run;
    const auto write_from = [&](std::set<int>::iterator from) {
        const int first = *from;
        auto next = std::next(from);
        int count = 1;
        for (; next != changed_.end() && *next == first + count; ++next) ++count;
        if (count == 1) {
            file_.write(first * block_size, bytes_of(*blocks_[first]));
        } else {
            run.clear();
            for (int number = first; number < first + count; ++number) run += bytes_of(*blocks_[number]);
            file_.write(first * block_size, run);
        }
        for (int number = first; number < first + count; ++number) unwritten_.erase(number);
        in_file_ = std::max(in_file_, (first + count) * block_size);
        changed_.erase(from, next);
    };
    if (const auto beyond = changed_.lower_bound(in_file_ / block_size); beyond != changed_.end()) write_from(beyond);
    while (!changed_.empty()) write_from(changed_.begin());
}

void BlockStore::synchronise() {
    if (!written_since_sync_) return;
    file_.sync();
    written_since_sync_ = false;
}

// Nothing is written here: the block, and the free list's head, are changed blocks like others, and a block taken
// from the end of the file is there once it is written.
Position BlockStore::allocate(bool noted_before) {
    Position block = read_link(free_list_position);
    const bool from_free_list = block != 0;
    if (from_free_list) {
        require(block >= initial_file_size, kdb_not_a_database);
    } else {
        require(size_ < largest_file_size, kdb_file_error);
        block = size_;
    }
    const int number = block / block_size;
    Allocation allocation{number,
                          nullptr,
                          read(free_list_position, long_size),
                          changed_.contains(number),
                          taken_.contains(number),
                          unwritten_.contains(number)};
    if (from_free_list) {
        const Position next = read_link(block);
        allocation.block = blocks_.at(number);
        write(free_list_position, long_bytes(next));
    } else {
        size_ += block_size;
    }
    last_allocation_ = std::move(allocation);
    make_room();
    blocks_[number] = std::make_shared<Block>();
    changed_.insert(number);
    taken_.insert(number);
    if (!noted_before) unwritten_.insert(number);
    return block;
}

void BlockStore::give_back_last_allocation() {
    require(last_allocation_.has_value(), kdb_internal);
    Allocation& allocation = *last_allocation_;
    const int number = allocation.number;
    if (allocation.block) {
        blocks_[number] = std::move(allocation.block);
        write(free_list_position, allocation.head);
    } else {
        blocks_.erase(number);
        size_ -= block_size;
    }
    const auto restore = [&](std::set<int>& numbers, bool member) {
        if (!member) numbers.erase(number);
    };
    restore(changed_, allocation.changed);
    restore(taken_, allocation.taken);
    restore(unwritten_, allocation.unwritten);
    last_allocation_.reset();
    last_changed_ = -1;
}

}  // namespace kov::kdb
