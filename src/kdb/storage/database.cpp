#include "kdb/storage/database.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <set>
#include <unordered_set>
#include <utility>
#include <vector>

#include "kdb/failure.h"
#include "kdb/storage/catalog.h"

namespace kov::kdb {
namespace {

constexpr size_t most_changed_blocks = 1024;
constexpr size_t most_pending_bytes = 64 * 1024;
constexpr int most_blocks_noted_ahead = 128;

std::string status_byte(RowStatus status) { return std::string(1, status); }

// False when it fails.
template <typename Action>
bool attempt(Action action) {
    try {
        action();
        return true;
    } catch (const Failure&) {
        return false;
    }
}

// What a change left at its place; a deleted row is made in `scratch`.
std::string_view left_by(const RowChange& change, std::string& scratch) {
    switch (change.type) {
        case Record::updated:
        case Record::blocks_freed: return change.new_row;
        case Record::deleted:
            scratch.assign(change.image);
            scratch.front() = row_deleted;
            return scratch;
        default: return change.image;
    }
}

// A disk may write a block a sector at a time, so that a power failure can keep a part of a change.
constexpr Position sector_size = 512;

// Calls `visit(offset, length)` for each part of the `size` bytes at `position` that lies in one sector, while it
// answers true. True when every part answered true.
template <typename Visit>
bool every_sector(Position position, size_t size, Visit visit) {
    const int64_t end = int64_t{position} + static_cast<int64_t>(size);
    for (int64_t from = position; from < end;) {
        const int64_t to = std::min(end, (from / sector_size + 1) * sector_size);
        if (!visit(static_cast<size_t>(from - position), static_cast<size_t>(to - from))) return false;
        from = to;
    }
    return true;
}

// The places of rows changed more than once, in order, of the places of the changes, which come the newest first: a
// statement that changes rows in the order of the file gives them in order from the last, which need no sort.
std::vector<Position> changed_again(std::vector<Position>& places) {
    std::ranges::reverse(places);
    if (!std::ranges::is_sorted(places)) std::ranges::sort(places);
    std::vector<Position> again;
    for (auto at = places.begin(); at != places.end(); at = std::upper_bound(at, places.end(), *at)) {
        if (std::next(at) != places.end() && *std::next(at) == *at) again.push_back(*at);
    }
    return again;
}

// What the later updates and deletes of a transaction left at their rows and found there, sector by sector: a row
// changed more than once may keep a sector of each change. Only such rows are held (`changed_again`), and a
// sector's version by a hash of its place and bytes, so that an opening holds some 40 bytes for each version of a
// sector of a row changed more than once, not the row, and tells a version apart in constant time however often its
// row was changed. Inserts are not held: an insert is the first change of its row, but in a catalog slot used again,
// where any deleted row will do.
class LaterVersions {
public:
    // The places of the rows changed more than once, in order.
    void hold_only(std::vector<Position> rows) { rows_ = std::move(rows); }

    // `left` is what the change left.
    void add(const RowChange& change, std::string_view left) {
        if (change.type != Record::updated && change.type != Record::deleted) return;
        if (!std::ranges::binary_search(rows_, change.position)) return;
        for (const std::string_view version : {left, change.image}) {
            every_sector(change.position, version.size(), [&](size_t offset, size_t length) {
                sectors_.insert(key(change.position + static_cast<Position>(offset), version.substr(offset, length)));
                return true;
            });
        }
    }

    // Whether a later change left or found `bytes` in the sector's part that begins at `position`.
    bool has(Position position, std::string_view bytes) const { return sectors_.contains(key(position, bytes)); }

private:
    static std::uint64_t key(Position position, std::string_view bytes) {
        // Spreads the places, which differ in few bits, over the whole key.
        constexpr std::uint64_t golden_ratio = 0x9E3779B97F4A7C15u;
        return std::uint64_t{std::hash<std::string_view>{}(bytes)} ^
               (static_cast<std::uint64_t>(position) * golden_ratio);
    }

    std::vector<Position> rows_;
    std::unordered_set<std::uint64_t> sectors_;
};

// Adds, by number, the blocks of systabs and syscols, whose deleted slots new rows are given.
void blocks_of_tables_that_use_slots_again(BlockStore& store, std::set<int>& blocks) {
    for (Position block : {systabs_first_block, syscols_first_block}) {
        for (; block != 0; block = store.read_link(block)) {
            // A chain that runs in a circle is damage, and shows where its table is read.
            if (!blocks.insert(block / block_size).second) break;
        }
    }
}

// Whether `bytes`, at the change's place, are what the change left there, in each sector that the place spans, or in a
// sector where the disk did not keep it what was there before, the old row of a delete or an update or a slot never
// used for an insert, or what a later change of the row left or found. An insert into a slot of the catalog's tables
// that are given deleted slots again (`reused_slot`) whose first byte's sector holds what it left is taken whatever
// the rest holds, since its slot may have held a deleted row; other tables' inserts go to slots never used. Bytes that
// a later change within rows set, as a table's first block in its catalog row after the row was inserted, may be
// either, since its block may not have been written. `left` is what the change left, and `later_in_rows` the places and
// lengths of those bytes.
bool holds_what_was_left(std::string_view bytes, const RowChange& change, std::string_view left, bool reused_slot,
                         const std::vector<std::pair<Position, size_t>>& later_in_rows,
                         const LaterVersions& later_versions) {
    if (bytes.size() != left.size()) return false;
    std::string patched;
    for (const auto& [position, length] : later_in_rows) {
        const int64_t from = std::max<int64_t>(position, change.position);
        const int64_t to = std::min<int64_t>(int64_t{position} + static_cast<int64_t>(length),
                                             int64_t{change.position} + std::ssize(left));
        if (from < to && patched.empty()) patched.assign(bytes);
        for (int64_t at = from; at < to; ++at) {
            const auto offset = static_cast<size_t>(at - change.position);
            patched[offset] = left[offset];
        }
    }
    if (!patched.empty()) bytes = patched;
    const bool inserted = change.type == Record::inserted;
    const auto first_sector = std::min<size_t>(left.size(), sector_size - change.position % sector_size);
    if (inserted && reused_slot && bytes.compare(0, first_sector, left, 0, first_sector) == 0) return true;
    return every_sector(change.position, left.size(), [&](size_t offset, size_t length) {
        const std::string_view held = bytes.substr(offset, length);
        const bool before = inserted ? held.find_first_not_of('\0') == std::string_view::npos
                                     : held == change.image.substr(offset, length);
        return before || held == left.substr(offset, length) ||
               later_versions.has(change.position + static_cast<Position>(offset), held);
    });
}

}  // namespace

Database::Database(std::string_view path, bool for_writing) : full_path_(absolute_path(path)) {
    File file = for_writing ? rt_fopen(path, OpenMode::update) : nullptr;
    const bool writable = file != nullptr;
    lock_ = std::make_unique<DatabaseLock>(rt_fopen(path, writable ? OpenMode::update : OpenMode::read));
    store_.emplace(writable ? std::move(file) : rt_fopen(path, OpenMode::read), std::string(path));
    // The holder's journal is left alone.
    if (writable && lock_->hold() && undo_unfinished_transaction(path)) journal_ = Journal::create(path);
    // Nobody is kept out by a connection that cannot write.
    if (!journal_ && lock_->holds()) lock_ = std::make_unique<DatabaseLock>(rt_fopen(path, OpenMode::read));
    if (!journal_) return;
    transaction_start_ = journal_->end();
    journal_->mark(Record::transaction_begin);
}

// A program killed within a transaction left in the file what the transaction's finished statements wrote. The next
// holder undoes it, as the rollback that the program did not live to do would have, before the journal that tells of
// it is kept as the previous one. Where the journal cannot be read, or the undoing cannot be written, the database is
// read-only, the journal stays as it is, and the next holder tries again. The undoing is on the disk before the journal
// is kept as the previous one.
bool Database::undo_unfinished_transaction(std::string_view path) {
    const Position file_end = static_cast<Position>(store_->block_count()) * block_size;
    bool written = true;
    // Links and counts of slots lie in the blocks' heads, so that few changes are kept here.
    std::vector<std::pair<Position, size_t>> later_in_rows;
    LaterVersions later_versions;
    TakenBlocks taken;
    bool head_just_seen = false;
    std::string deleted_row, undone;
    std::set<int> slots_used_again;
    const auto undo_change = [&](const RowChange& change) {
        // A block taken from the free list is noted before the head that the list then has.
        const bool after_head = head_just_seen;
        head_just_seen = false;
        if (change.type == Record::block_taken) {
            taken.blocks.push_back({change.position, after_head});
            return;
        }
        if (change.type == Record::modified) {
            const bool is_link = change.image.size() == long_size;
            if (change.position == free_list_position) {
                if (is_link) taken.heads.push_back(decode_long(change.image.data()));
                head_just_seen = is_link;
                return;
            }
            if (is_link) taken.links.emplace_back(change.position, decode_long(change.image.data()));
            if (change.position % block_size >= block_header_size)
                later_in_rows.emplace_back(change.position, change.image.size());
            return;
        }
        // A change is undone only where the file holds what it left: its block may never have been written, the
        // statement may have been undone already, and the file may not be the one the journal tells of, as when it was
        // put back from a copy.
        const auto size = static_cast<Position>(change.image.size());
        if (change.position < 0 || change.position > file_end - size) return;
        const std::string_view left = left_by(change, deleted_row);
        const std::shared_ptr<const Block> block = store_->block_at(change.position);
        const std::string_view held = std::string_view(block->data(), block_size).substr(change.position % block_size);
        const bool reused_slot = slots_used_again.contains(change.position / block_size);
        const bool as_left =
            holds_what_was_left(held.substr(0, size), change, left, reused_slot, later_in_rows, later_versions);
        later_versions.add(change, left);
        if (!as_left) return;
        undone.assign(change.image);
        if (change.type != Record::blocks_freed)
            undone.front() = change.type == Record::inserted ? row_deleted : row_live;
        store_->write(change.position, undone);
        if (store_->changed_blocks() > most_changed_blocks) write_blocks();
    };
    // Where a chain is damaged, the blocks after the damage are left out: the catalog cannot be read then anyway.
    attempt([&] { blocks_of_tables_that_use_slots_again(*store_, slots_used_again); });
    const bool read = attempt([&] {
        Journal::visit_rows_left_unfinished(
            path, [&](std::vector<Position>& places) { later_versions.hold_only(changed_again(places)); },
            [&](const RowChange& change) { written = written && attempt([&] { undo_change(change); }); });
    });
    if (!read) {
        unread_journal_ = Journal::path(full_path_);
        return false;
    }
    return written && attempt([&] {
               give_back(taken);
               write_blocks();
               store_->synchronise();
           });
}

// The links to the blocks from blocks that the transaction did not take are cut where the file holds them, and the
// blocks are written as empty blocks of the free list, on the disk before its head leads to them. The list then goes on
// where the transaction left it: blocks that it took from the list are in it once, however much of the taking the
// disk kept. An opening that gave them back before, and was cut short, does the same again. A block that no link in
// the file leads to is given back only where the file is as the transaction left it: its free list's head one that
// the transaction saw, or its end no further than the blocks it took there (or noted ahead of their taking), so that a
// file put back from a copy beside the journal loses no block it uses.
void Database::give_back(const TakenBlocks& taken) {
    const Position file_end = static_cast<Position>(store_->block_count()) * block_size;
    const Position head = store_->read_link(free_list_position);
    std::set<Position> all, heads(taken.heads.begin(), taken.heads.end()), cut;
    Position end_of_growth = 0;
    for (const auto& [block, from_free_list] : taken.blocks) {
        all.insert(block);
        if (from_free_list)
            heads.insert(block);
        else
            end_of_growth = std::max(end_of_growth, block + block_size);
    }
    std::map<Position, Position> links_to_cut;  // where, and the block it leads to
    for (const auto& [at, to] : taken.links) {
        if (!all.contains(to) || at < 0 || at > file_end - long_size || all.contains(at - at % block_size)) continue;
        if (store_->read(at, long_size) != long_bytes(to)) continue;
        links_to_cut.emplace(at, to);
        cut.insert(to);
    }
    const bool head_agrees = heads.contains(head);
    const Position rest = head_agrees && !taken.heads.empty() ? taken.heads.front() : head;
    // The links are cut before the catalog is read: a catalog block that the transaction took, which the disk may not
    // have kept, holds no table of the file. A table that begins at a block that the transaction took, or where the
    // list would go on after them, is then no table of the file that the journal tells of: one put back from a copy,
    // from before the table was dropped and its blocks taken again. Nothing is given back then, nor where the catalog
    // is damaged, and the links stay.
    for (const auto& [at, to] : links_to_cut) store_->write(at, long_bytes(0));
    const auto keep_links = [&] {
        for (const auto& [at, to] : links_to_cut) store_->write(at, long_bytes(to));
    };
    std::vector<std::pair<Position, Position>> tables;
    if (!attempt([&] { tables = first_blocks_of_tables(*store_); })) return keep_links();
    if (std::ranges::any_of(tables,
                            [&](const auto& table) { return all.contains(table.second) || table.second == rest; }))
        return keep_links();
    // The oldest first, as the list held those it gave; those that never reached the file are not there to give.
    std::vector<Position> blocks;
    std::set<Position> chosen;
    for (auto taking = taken.blocks.rbegin(); taking != taken.blocks.rend(); ++taking) {
        const auto& [block, from_free_list] = *taking;
        const bool as_left = cut.contains(block) || (from_free_list ? head_agrees : file_end <= end_of_growth);
        if (as_left && block >= initial_file_size && block <= file_end - block_size && block % block_size == 0 &&
            chosen.insert(block).second)
            blocks.push_back(block);
    }
    // Where the list's head is among the blocks, an earlier opening gave them back.
    if ((blocks.empty() && rest == head) || all.contains(rest)) return;
    for (size_t i = 0; i < blocks.size(); ++i) {
        store_->write(blocks[i], std::string(block_size, '\0'));
        store_->write(blocks[i], long_bytes(i + 1 < blocks.size() ? blocks[i + 1] : rest));
        if (store_->changed_blocks() > most_changed_blocks) write_blocks();
    }
    write_blocks();
    store_->synchronise();
    store_->write(free_list_position, long_bytes(blocks.empty() ? rest : blocks.front()));
}

void Database::commit() { end_transaction(true); }
void Database::commit_for_closing() { end_transaction(false); }

// The transaction's blocks are on the disk before its commit is written, and the commit is on the disk before it
// succeeds: the disk may keep later writes before earlier ones.
void Database::end_transaction(bool begin_another) {
    if (is_read_only()) return;
    write_back();
    store_->synchronise();
    const Position start = journal_->end();
    Position next_transaction = 0;
    const bool noted = attempt([&] {
        journal_->mark(Record::commit);
        next_transaction = journal_->end();
        if (begin_another) journal_->mark(Record::transaction_begin);
        journal_->flush();
    });
    if (!noted) journal_->retract(start);
    // A commit that is written but not on the disk fails too, and is taken out of the journal again: a rollback then
    // undoes the transaction, and so does the next holder where the program ends first.
    const bool on_disk = noted && (!changed_since_commit_ || attempt([&] { journal_->synchronise(); }));
    if (noted && !on_disk) attempt([&] { journal_->cut_back(start); });
    require(on_disk, kdb_file_error);
    transaction_start_ = next_transaction;
    changed_since_commit_ = false;
    forget_taken_blocks();
    if (begin_journal_anew() && begin_another) journal_->mark(Record::transaction_begin);
}

// The journal is begun anew only once what its transactions did is on the disk, the commit's blocks or a rollback's old
// rows: a journal that tells of no transaction then leaves the file as it is. Where it cannot be, it goes on.
bool Database::begin_journal_anew() {
    if (!journal_->is_long() || !attempt([&] { journal_->begin_anew(); })) return false;
    transaction_start_ = journal_->end();
    return true;
}

// A rollback whose old rows cannot be put on the disk leaves its transaction open in the journal, to go on with the
// next: undoing it all again, as the next holder does where the program ends first, gives the same rows.
void Database::rollback() {
    if (is_read_only()) return;
    const bool ended = undo(transaction_start_, Record::rollback);
    transaction_start_ = journal_->end();
    if (!ended) return;
    changed_since_commit_ = false;
    forget_taken_blocks();
    begin_journal_anew();
    journal_->mark(Record::transaction_begin);
    // On a full disk the marks wait, with the records after them, for the next write that finds room.
    attempt([&] { journal_->flush(); });
}

Position Database::begin_statement() {
    require(!is_read_only(), kdb_read_only);
    const Position start = journal_->end();
    journal_->mark(Record::statement_begin);
    changed_since_commit_ = true;
    return start;
}

// Space that was taken stays taken. Undoing is complete in memory even when nothing can be written, and is done once
// the file holds the old rows. Undoing them again, as the next holder does with a transaction that has no mark of its
// end, gives the same rows: so the mark of a statement's undoing may wait for room. A rollback's mark is written only
// once the old rows are on the disk, since after it the next holder undoes nothing: where they cannot be written, it
// is not written at all, and the answer is false. A statement's undoing needs no such care, as its transaction's commit
// puts its old rows on the disk first.
// Where the journal cannot be written, the records that wait for it are of changes now undone, whose blocks were not
// written, since their records were not. Where they are all of rows, they are taken back, and the old rows go to the
// file without them: else the rows that the undone changes left in blocks written before would stay in the file, for
// other programs to read, until the journal had room. Records of other bytes, as the count of a block's slots, must
// reach the journal first, since undoing does not take those bytes back.
bool Database::undo(Position start, Record ending) {
    std::string undone;
    journal_->visit_rows_back_to(start, [&](Record type, Position position, std::string_view row) {
        undone.assign(row);
        undone.front() = type == Record::inserted ? row_deleted : row_live;
        store_->write(position, undone);
        attempt([&] { make_room(); });
    });
    std::erase_if(tables, [&](const auto& entry) {
        Table& table = *entry.second;
        return table.dropped = store_->read(table.catalog_row, 1) != status_byte(row_live);
    });
    const auto write_records = [&] {
        if (!attempt([&] { journal_->flush(); })) journal_->forget_rows_waiting();
    };
    if (ending == Record::rollback) {
        write_records();
        const bool on_disk = attempt([&] {
            write_blocks();
            store_->synchronise();
        });
        if (on_disk) attempt([&] { journal_->mark(ending); });
        return on_disk;
    }
    attempt([&] { journal_->mark(ending); });
    write_records();
    write_blocks();
    return true;
}

// The records wait in memory, within their bound, while the blocks written need none: those that the transaction took
// and wrote once, which undoing it gives back whole.
void Database::write_back() {
    if (journal_->pending_size() > most_pending_bytes) journal_->flush();
    write_blocks();
}

// The records of the changes are on the disk before the blocks that they undo are written, except in blocks that the
// transaction took and wrote once: undoing it gives them back. A journal cut back is so on the disk before any block.
void Database::write_blocks() {
    if (store_->changed_blocks() == 0) return;
    if (journal_ && (store_->needs_records_on_disk() || !journal_->end_on_disk())) journal_->synchronise();
    const DatabaseLock::Writing writing(*lock_);
    store_->write_back();
}

void Database::make_room() {
    if (journal_->pending_size() > most_pending_bytes) journal_->flush();
    if (store_->changed_blocks() > most_changed_blocks) write_back();
}

void Database::modify(Position position, std::string_view bytes) {
    journal_->note_bytes(Record::modified, position, bytes);
    store_->write(position, bytes);
}

// The free list's head is noted too, as other bytes changed, so that the next holder can give back what a transaction
// that did not end took. A transaction that goes on taking blocks at the file's end notes them ahead of their taking,
// twice as many each time up to a bound, so that it waits for the disk once for many blocks, not once a block: the
// block whose taking notes them waits for the disk before it is written, and is written first; the next holder gives
// back those of them that the file has.
template <typename Link>
Position Database::take_block(Link link) {
    const Position records = journal_->end();
    const bool from_free_list = store_->read_link(free_list_position) != 0;
    const Position end_of_file = static_cast<Position>(store_->block_count()) * block_size;
    const bool noted_before = !from_free_list && end_of_file < noted_ahead_end_;
    const Position block = store_->allocate(noted_before);
    const Position noted_end = noted_ahead_end_;
    const int noted_last = noted_last_;
    try {
        if (from_free_list) {
            journal_->note_block_taken(block);
            journal_->note_bytes(Record::modified, free_list_position, store_->read(free_list_position, long_size));
        } else if (!noted_before) {
            noted_last_ = std::min(std::max(1, 2 * noted_last_), most_blocks_noted_ahead);
            const Position room = largest_file_size - block;
            noted_ahead_end_ = block + std::min(noted_last_ * block_size, room);
            for (Position ahead = block; ahead < noted_ahead_end_; ahead += block_size)
                journal_->note_block_taken(ahead);
        }
        link(block);
    } catch (...) {
        journal_->retract(records);
        noted_ahead_end_ = noted_end;
        noted_last_ = noted_last;
        store_->give_back_last_allocation();
        throw;
    }
    return block;
}

void Database::forget_taken_blocks() {
    store_->forget_taken_blocks();
    noted_ahead_end_ = 0;
    noted_last_ = 0;
}

Position Database::block_with_room(Table& table) {
    if (table.first_block == 0) return 0;
    if (table.last_block == 0) table.last_block = end_of_chain(*store_, table.first_block);
    return used_slots(*store_, table, table.last_block) < table.slots_in(table.last_block) ? table.last_block : 0;
}

void Database::append_row(Table& table, std::string_view row) {
    if (const Position block = block_with_room(table); block != 0) {
        place_row(table, block, row);
    } else if (table.first_block != 0) {
        table.last_block = take_block([&](Position taken) { modify(table.last_block, long_bytes(taken)); });
        place_row(table, table.last_block, row);
    } else {
        // The catalog row leads to the table's first block once the row is in it.
        table.first_block = table.last_block = take_block([&](Position taken) {
            place_row(table, taken, row);
            modify(table.catalog_row + first_block_offset, long_bytes(taken));
        });
    }
}

void Database::place_row(Table& table, Position block, std::string_view row) {
    const int slot = used_slots(*store_, table, block);
    journal_->note_bytes(Record::inserted, table.slot_position(block, slot), row);
    store_->write(table.slot_position(block, slot), row);
    modify(block + slot_count_offset, short_bytes(slot + 1));
}

Position Database::place_catalog_row(Table& table, std::string_view row) {
    kdb_cursor cursor(*store_, table);
    const char* slot = cursor.next_slot();
    while (slot && *slot == row_live) slot = cursor.next_slot();
    Position position = slot ? cursor.position() : 0;
    if (!slot) {
        if (block_with_room(table) == 0)
            table.last_block = take_block([&](Position taken) { modify(table.last_block, long_bytes(taken)); });
        const int count = used_slots(*store_, table, table.last_block);
        position = table.slot_position(table.last_block, count);
        store_->write(position, status_byte(row_deleted));  // until the row is in the journal
        modify(table.last_block + slot_count_offset, short_bytes(count + 1));
    }
    journal_->note_bytes(Record::inserted, position, row);
    store_->write(position, row);
    return position;
}

void Database::update_row(Position position, std::string_view old_row, std::string_view new_row) {
    journal_->note_bytes(Record::updated, position, old_row, new_row);
    store_->write(position, new_row);
}

void Database::delete_row(Position position, std::string_view row) {
    journal_->note_bytes(Record::deleted, position, row);
    store_->write(position, status_byte(row_deleted));
}

void Database::remove_for_good(const Removal& removal) {
    const Position start = begin_statement();
    // The end of the free list that the table's blocks were added to: the journal has no old bytes for it.
    Position freed_at = 0;
    try {
        for (const auto& [position, row] : removal.catalog_rows) delete_row(position, row);
        if (removal.first_block != 0) {
            const Position link = end_of_chain(*store_, free_list_position);
            // A block must not be free in the file, nor on the disk, while the table is still in the catalog there.
            write_back();
            store_->synchronise();
            journal_->note_blocks_freed(link, removal.first_block);
            freed_at = link;
            store_->write(link, long_bytes(removal.first_block));
        }
        journal_->mark(Record::statement_end);
        commit();
    } catch (...) {
        if (freed_at != 0) store_->write(freed_at, long_bytes(0));
        undo(start, Record::statement_undone);
        throw;
    }
}

}  // namespace kov::kdb
