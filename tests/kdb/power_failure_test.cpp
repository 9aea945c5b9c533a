// What a power failure leaves of a database. The disk keeps what was synchronised; of what was written after, and of
// the files' lengths set, it may keep any part, in any order; and of the names in a folder, those it held when the
// folder was last synchronised.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <random>

#include "kdb/block_chains.h"
#include "kdb/fixture.h"
#include "kdb/storage/block_store.h"
#include "kdb/storage/encoding.h"
#include "kdb/storage/journal.h"
#include "kdb/storage/storage_file.h"
#include "runtime/file_name.h"
#include "runtime/files.h"
#include "runtime/scope_guard.h"

namespace kov::test {
namespace {

// A write is kept or lost a piece at a time: a sector of 512 bytes, so that a block of the database may be torn between
// its two sectors.
constexpr int64_t piece_size = 512;

// Every write, synchronisation and change of names while it is set, in order. Files are known by their names alone.
class DiskRecorder final : public kdb::StorageWitness {
public:
    enum class Kind { write, truncate, sync, rename, create, names };
    struct Event {
        Kind kind;
        std::string path;
        std::string other;     // where a file is renamed to
        int64_t position = 0;  // or the length that a file is given
        std::string bytes;
    };

    DiskRecorder() { kdb::storage_witness = this; }
    DiskRecorder(const DiskRecorder&) = delete;
    DiskRecorder& operator=(const DiskRecorder&) = delete;
    ~DiskRecorder() { kdb::storage_witness = nullptr; }

    const std::vector<Event>& events() const { return events_; }

    void written(std::string_view path, int64_t position, std::string_view bytes) override {
        for (int64_t at = position; at < position + std::ssize(bytes);) {
            const int64_t end = std::min(position + std::ssize(bytes), (at / piece_size + 1) * piece_size);
            events_.push_back(
                {Kind::write, name(path), "", at,
                 std::string(bytes.substr(static_cast<size_t>(at - position), static_cast<size_t>(end - at)))});
            at = end;
        }
    }
    void truncated(std::string_view path, int64_t length) override {
        events_.push_back({Kind::truncate, name(path), "", length});
    }
    void synchronised(std::string_view path) override { events_.push_back({Kind::sync, name(path)}); }
    void renamed(std::string_view from, std::string_view to) override {
        events_.push_back({Kind::rename, name(from), name(to)});
    }
    void created(std::string_view path) override { events_.push_back({Kind::create, name(path)}); }
    void names_synchronised(std::string_view path) override { events_.push_back({Kind::names, name(path)}); }

private:
    static std::string name(std::string_view path) { return std::string(base_name(path)); }

    std::vector<Event> events_;
};

// The disk as the events up to a cut left it.
class Disk {
public:
    // The files of a folder, all on the disk.
    explicit Disk(const std::map<std::string, std::string>& files) {
        for (const auto& [name, contents] : files) {
            durable_names_[name] = current_names_[name] = files_.size();
            files_.push_back({contents, {}});
        }
    }

    void replay(const DiskRecorder::Event& event) {
        using Kind = DiskRecorder::Kind;
        switch (event.kind) {
            case Kind::write:
            case Kind::truncate: files_.at(current_names_.at(event.path)).pending.push_back(&event); break;
            case Kind::sync: {
                File& file = files_.at(current_names_.at(event.path));
                for (const DiskRecorder::Event* write : file.pending) apply(file.durable, *write);
                file.pending.clear();
                break;
            }
            case Kind::rename:
                current_names_[event.other] = current_names_.at(event.path);
                current_names_.erase(event.path);
                break;
            case Kind::create:
                current_names_[event.path] = files_.size();
                files_.push_back({});
                break;
            case Kind::names: durable_names_ = current_names_; break;
        }
    }

    // What stands in the folder after the power failure: the names it had last on the disk, or those it has now, and
    // in each file what is on the disk and those writes after it that `kept` keeps.
    std::map<std::string, std::string> after_failure(bool names_now, const std::function<bool()>& kept) const {
        std::map<std::string, std::string> folder;
        for (const auto& [name, number] : names_now ? current_names_ : durable_names_) {
            const File& file = files_[number];
            std::string contents = file.durable;
            for (const DiskRecorder::Event* write : file.pending)
                if (kept()) apply(contents, *write);
            folder[name] = contents;
        }
        return folder;
    }

private:
    struct File {
        std::string durable;
        std::vector<const DiskRecorder::Event*> pending;
    };

    static void apply(std::string& contents, const DiskRecorder::Event& write) {
        if (write.kind == DiskRecorder::Kind::truncate) {
            contents.resize(static_cast<size_t>(write.position), '\0');
            return;
        }
        const auto end = static_cast<size_t>(write.position) + write.bytes.size();
        if (contents.size() < end) contents.resize(end, '\0');
        contents.replace(static_cast<size_t>(write.position), write.bytes.size(), write.bytes);
    }

    std::vector<File> files_;
    std::map<std::string, size_t> durable_names_, current_names_;
};

std::map<std::string, std::string> files_of_folder(const std::string& folder = ".") {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.is_regular_file()) files[entry.path().filename().string()] = read_file(entry.path().string()).value();
    }
    return files;
}

// The user's tables and their rows, as a connection sees them.
std::string state_of(const KdbConnection& db) {
    std::string state = db.run("select tname from systabs where ttype = 1");
    for (const char* table : {"t", "u"}) {
        const std::string rows = db.run(std::string("select * from ") + table);
        if (rows != kdb_failure(kdb_unknown_table)) state.append(" | ").append(table).append(": ").append(rows);
    }
    return state;
}

// How many blocks the chain that begins at the block `first` of the database file `file` holds.
size_t blocks_in_chain(const std::string& file, int64_t first) {
    size_t count = 0;
    // A chain longer than the file has blocks runs in a circle.
    for (int64_t block = first; block != 0 && count <= file.size() / kdb::block_size; ++count)
        block = kdb::decode_long(&file.at(static_cast<size_t>(block)));
    return count;
}

// Opens the folder that held `files` as a power failure at each cut of `events` leaves it, six ways: nothing kept
// beyond the disk, everything kept, and arbitrary parts; `check` is given each opening and its cut, and what it holds
// must then take a change and its commit, and have each of its blocks in one chain. Stops at the first failure.
void open_after_each_cut(const std::map<std::string, std::string>& files,
                         const std::vector<DiskRecorder::Event>& events,
                         const std::function<void(const KdbConnection& after, size_t cut)>& check) {
    Disk disk(files);
    for (size_t cut = 0; cut <= events.size(); ++cut) {
        if (cut > 0) disk.replay(events[cut - 1]);
        std::mt19937 random(static_cast<unsigned>(cut));
        for (int variant = 0; variant < 6; ++variant) {
            const bool names_now = variant == 0 ? false : variant == 1 ? true : random() % 2 == 0;
            const auto kept = [&] { return variant == 0 ? false : variant == 1 ? true : random() % 2 == 0; };
            std::filesystem::remove_all("cut");
            for (const auto& [name, contents] : disk.after_failure(names_now, kept))
                ScratchDirectory::write("cut/" + name, contents);
            std::vector<int32_t> chains;
            {
                KdbConnection after("cut/d.db");
                ASSERT_NE(after.handle, nullptr) << "cut " << cut;
                EXPECT_EQ(kdb_warning, kdb_ok) << "cut " << cut;
                check(after, cut);
                EXPECT_EQ(after.run("insert into t values (10, 'after')"), "") << "cut " << cut;
                EXPECT_EQ(kdb_commit(after.handle), kdb_ok) << "cut " << cut;
                chains = chains_of(after);
            }
            EXPECT_EQ(blocks_out_of_place(read_file("cut/d.db").value(), chains), "")
                << "cut " << cut << ", variant " << variant;
            if (::testing::Test::HasFailure()) return;
        }
    }
}

// Commits what `db` holds and closes it; then runs `left_open` on it in a transaction that it leaves open, and opens
// the folder as a power failure at each cut of those writes leaves it: each opening holds what was committed.
void expect_committed_after_each_cut(KdbConnection& db, const std::function<void()>& left_open) {
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    const std::string committed = state_of(db);
    db.close();
    const std::map<std::string, std::string> before = files_of_folder();
    std::vector<DiskRecorder::Event> events;
    {
        DiskRecorder recorder;
        db.open("d.db");
        left_open();
        events = recorder.events();
    }
    kdb::storage_witness = nullptr;
    db.close();
    open_after_each_cut(before, events, [&](const KdbConnection& after, size_t cut) {
        EXPECT_EQ(state_of(after), committed) << "cut " << cut << " of " << events.size();
    });
}

class KdbPowerFailure : public KdbTest {};

// The workload takes blocks, frees them and takes them again, rolls back, and ends with a transaction left open that
// takes blocks from the free list and from the end of the file. A cut during a step that commits may leave the state
// before the step or after it; any other cut leaves the last state committed, and the blocks that a transaction left
// open took go back to the free list. It runs twice: with the journal begun anew at each transaction's end, and kept.
TEST_F(KdbPowerFailure, TheDiskHoldsWhatWasCommittedWhereverThePowerFails) {
    given({"create table t (k int, s char(250))", "insert into t values (0, 'first')"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    db.close();
    const std::map<std::string, std::string> before = files_of_folder();

    struct Step {
        std::vector<std::string> statements;
        enum class End { commit, rollback, by_itself, open } end;
    };
    const std::vector<Step> steps = {
        {{"insert into t values (1, 'a')", "insert into t values (2, 'b')"}, Step::End::commit},
        {{"insert into t values (3, 'c')", "insert into t values (4, 'd')", "insert into t values (5, 'e')",
          "update t set s = 'changed' where k = 2", "delete from t where k = 1"},
         Step::End::commit},
        {{"update t set s = 'undone'", "insert into t values (6, 'undone')"}, Step::End::rollback},
        // Two blocks of u go to the free list; the inserts after take them back, and more at the end of the file.
        {{"create table u (x int, s char(500))", "insert into u values (7, 'a')", "insert into u values (7, 'b')",
          "insert into u values (7, 'c')"},
         Step::End::commit},
        {{"drop table u"}, Step::End::by_itself},
        {{"insert into t values (8, 'h')", "insert into t values (11, 'h')", "insert into t values (12, 'h')",
          "insert into t values (13, 'h')", "delete from t where k = 0"},
         Step::End::commit},
        {{"insert into t values (9, 'left open')", "insert into t values (14, 'left open')",
          "insert into t values (15, 'left open')", "insert into t values (16, 'left open')",
          "update t set s = 'left open' where k = 3"},
         Step::End::open},
    };

    struct Span {
        size_t first_event, end_event;
        std::string state_before, state_after;
    };
    const kdb::Position usual_length = kdb::journal_begun_anew_beyond;
    const ScopeExit length_back([&] { kdb::journal_begun_anew_beyond = usual_length; });
    for (const kdb::Position begun_anew_beyond : {0, usual_length}) {
        SCOPED_TRACE(begun_anew_beyond == 0 ? "journal begun anew" : "journal kept");
        kdb::journal_begun_anew_beyond = begun_anew_beyond;
        std::filesystem::remove_all("cut");
        for (const auto& [name, contents] : files_of_folder()) std::filesystem::remove(name);
        for (const auto& [name, contents] : before) ScratchDirectory::write(name, contents);
        std::vector<Span> spans;
        DiskRecorder recorder;
        db.open("d.db");
        spans.push_back({0, recorder.events().size(), state_of(db), state_of(db)});
        for (const Step& step : steps) {
            Span span{recorder.events().size(), 0, spans.back().state_after, {}};
            for (const std::string& sql : step.statements) ASSERT_EQ(db.run(sql), "") << sql;
            if (step.end == Step::End::commit) {
                ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
            } else if (step.end == Step::End::rollback) {
                ASSERT_EQ(kdb_rollback(db.handle), kdb_ok);
            }
            span.end_event = recorder.events().size();
            span.state_after = step.end == Step::End::open ? span.state_before : state_of(db);
            spans.push_back(span);
        }
        const std::vector<DiskRecorder::Event> events = recorder.events();
        kdb::storage_witness = nullptr;
        db.close();

        open_after_each_cut(before, events, [&](const KdbConnection& after, size_t cut) {
            // The step that the cut falls in; cuts after the last step leave what it left.
            const Span& span = *std::ranges::find_if(spans, [&](const Span& s) { return cut <= s.end_event; });
            const std::string state = state_of(after);
            EXPECT_TRUE(state == span.state_before || state == span.state_after)
                << "cut " << cut << " of " << events.size() << ": " << state << "\nexpected " << span.state_before
                << "\nor " << span.state_after;
        });
    }
}

// A transaction left open whose writes the disk kept a sector at a time: a table made in a catalog slot of a dropped
// one, its row beginning in the header block's first sector and going on in its second; and rows that span two
// sectors and change in both, one updated twice, one inserted and then updated. Whichever sectors the disk kept, of
// whichever write, the opening gives back what was committed: no half of the new catalog row bringing back the dropped
// table, and no row half old and half new.
TEST_F(KdbPowerFailure, AChangeTornBetweenSectorsIsUndoneWhereverThePowerFails) {
    // The catalog's five rows and those of t, u, a and b put x's in the slot that crosses the first sector's end; the
    // second row of a table of 259 bytes a row crosses it too.
    given({"create table t (k int, s char(250))", "insert into t values (0, 'first')", "insert into t values (1, 'a')",
           "create table u (k int, s char(250))", "insert into u values (0, 'first')", "create table a (x int)",
           "create table b (x int)", "create table x (x int)"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    given({"drop table x"});
    expect_committed_after_each_cut(db, [&] {
        const auto text = [](char letter) { return "'" + std::string(250, letter) + "'"; };
        given({"create table y (k int)", "insert into u values (1, " + text('i') + ")", "update t set s = " + text('m'),
               "update t set s = " + text('n'), "update u set s = " + text('n')});
    });
}

// A transaction left open that takes block after block at the file's end, most of them noted as taken before it took
// them, in notes that it put on the disk once for several blocks: wherever the power fails, the opening gives back
// each block that the file has, and none that it lacks.
TEST_F(KdbPowerFailure, BlocksNotedAheadOfTheirTakingAreGivenBackWhereverThePowerFails) {
    given({"create table t (k int, s char(250))", "insert into t values (0, 'first')",
           "create table u (k int, s char(1000))"});
    expect_committed_after_each_cut(db, [&] {
        KdbStatement insert(db.handle, "insert into u values (:k, 'left open')");
        for (int k = 1; k <= 8; ++k) ASSERT_EQ(insert.execute({std::to_string(k).c_str()}), kdb_ok);
    });
}

// A transaction left open that made a table in a catalog block of its own, the first being full, taken from the free
// list or from the file's end: wherever the power fails, the opening undoes it, and the catalog leads to no block that
// the disk may not have kept. Before, the opening read the tables through the link to the new block, found that block
// past the file's end or holding what a free block held, and gave nothing back, the link left: the catalog led out of
// the file, or into the free list.
TEST_F(KdbPowerFailure, ATableMadeInANewCatalogBlockIsUndoneWhereverThePowerFails) {
    for (const bool free_block : {true, false}) {
        SCOPED_TRACE(free_block ? "from the free list" : "from the file's end");
        db.close();
        for (const auto& [name, contents] : files_of_folder()) std::filesystem::remove(name);
        ASSERT_EQ(db.create("d.db"), kdb_ok);
        // With t, fourteen tables fill the catalog's first block.
        given({"create table t (k int, s char(250))", "insert into t values (0, 'first')"});
        for (int table = 1; table <= 13; ++table) given({"create table c" + std::to_string(table) + " (x int)"});
        if (free_block) {
            given({"create table x (k int)", "insert into x values (1)"});
            ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
            given({"drop table x"});
        }
        expect_committed_after_each_cut(db, [&] { given({"create table u (k int)"}); });
        if (::testing::Test::HasFailure()) return;
    }
}

// A program killed within a transaction leaves it to the next opening to undo, which then keeps the journal as the
// previous one: wherever the power fails during that opening, the rows that the next opening finds are those committed,
// and the blocks that the killed transaction took, from the free list or from the end of the file, are in the free list
// once.
TEST_F(KdbPowerFailure, AnOpeningThatUndoesAKilledTransactionLeavesWhatWasCommittedWhereverThePowerFails) {
    for (const bool with_free_block : {true, false}) {
        SCOPED_TRACE(with_free_block ? "a free block" : "no free block");
        db.close();
        for (const auto& [name, contents] : files_of_folder()) std::filesystem::remove(name);
        std::filesystem::remove_all("killed");
        ASSERT_EQ(db.create("d.db"), kdb_ok);
        given({"create table t (k int, s char(250))", "insert into t values (0, 'first')"});
        if (with_free_block) given({"create table u (x int)", "insert into u values (7)", "drop table u"});
        ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
        const int32_t first_of_t = std::stoi(db.run("select seek from systabs where tname = 't'"));
        const size_t committed_blocks = blocks_in_chain(read_file("d.db").value(), first_of_t);
        given({"insert into t values (1, 'killed')", "insert into t values (2, 'killed')",
               "insert into t values (3, 'killed')", "insert into t values (4, 'killed')",
               "insert into t values (5, 'killed')", "insert into t values (6, 'killed')",
               "update t set s = 'killed' where k = 0"});
        // What a kill leaves: the files as the open connection has written them.
        for (const auto& [name, contents] : files_of_folder()) ScratchDirectory::write("killed/" + name, contents);
        const std::map<std::string, std::string> killed = files_of_folder("killed");

        std::vector<DiskRecorder::Event> events;
        {
            DiskRecorder recorder;
            const KdbConnection opening("killed/d.db");
            ASSERT_NE(opening.handle, nullptr);
            ASSERT_EQ(state_of(opening), "t | t: 0,first");
            events = recorder.events();
        }
        ASSERT_FALSE(events.empty());
        open_after_each_cut(killed, events, [&](const KdbConnection& after, size_t cut) {
            EXPECT_EQ(state_of(after), "t | t: 0,first") << "cut " << cut << " of " << events.size();
            // The blocks that the killed inserts took are no longer the table's.
            EXPECT_EQ(blocks_in_chain(read_file("cut/d.db").value(), first_of_t), committed_blocks)
                << "cut " << cut << " of " << events.size();
        });
    }
}

// A rollback whose old rows cannot be written, the disk full, leaves its transaction open in the journal: the next
// statement's records follow it there, and a power failure before the old rows reach the disk leaves the transaction
// to the next opening to undo. Before, the rollback's mark waited and went to the journal with those records, before
// the old rows, so that the rows rolled back came back.
TEST_F(KdbPowerFailure, ARollbackThatCannotWriteItsOldRowsLeavesWhatWasCommittedWhereverThePowerFails) {
    given({"create table t (k int, s char(250))", "insert into t values (0, 'first')"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    db.close();
    const std::map<std::string, std::string> before = files_of_folder();

    std::vector<DiskRecorder::Event> events;
    size_t committed_at = 0;
    {
        DiskRecorder recorder;
        db.open("d.db");
        given({"insert into t values (1, 'rolled back')", "update t set s = 'rolled back' where k = 0"});
        kdb::write_fails = [](std::string_view) { return true; };
        const ScopeExit sound([] { kdb::write_fails = nullptr; });
        EXPECT_EQ(kdb_rollback(db.handle), kdb_ok);
        kdb::write_fails = nullptr;
        EXPECT_EQ(state_of(db), "t | t: 0,first");
        given({"insert into t values (2, 'then')"});
        committed_at = recorder.events().size();
        ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
        events = recorder.events();
    }
    kdb::storage_witness = nullptr;
    db.close();
    open_after_each_cut(before, events, [&](const KdbConnection& after, size_t cut) {
        const std::string state = state_of(after);
        EXPECT_TRUE(state == "t | t: 0,first" || (cut > committed_at && state == "t | t: 0,first;2,then"))
            << "cut " << cut << " of " << events.size() << ": " << state;
    });
}

// A commit whose record cannot be put on the disk fails, and takes its record out of the journal again: killed then,
// the program leaves its transaction for the next opening to undo, and a rollback undoes it. Before, the record stayed,
// and the next opening took the transaction as committed, over rows that a rollback under way may have half undone.
TEST_F(KdbPowerFailure, ACommitWhoseRecordCannotReachTheDiskLeavesItsTransactionToBeUndone) {
    given({"create table t (k int, s char(250))", "insert into t values (0, 'first')"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    given({"insert into t values (1, 'not committed')"});
    kdb::sync_fails = [](std::string_view path) { return path == kdb::Journal::path("d.db"); };
    const ScopeExit sound([] { kdb::sync_fails = nullptr; });
    EXPECT_EQ(kdb_commit(db.handle), kdb_file_error);
    kdb::sync_fails = nullptr;

    for (const auto& [name, contents] : files_of_folder()) ScratchDirectory::write("killed/" + name, contents);
    {
        const KdbConnection after("killed/d.db");
        ASSERT_NE(after.handle, nullptr);
        EXPECT_EQ(state_of(after), "t | t: 0,first");
    }
    ASSERT_EQ(kdb_rollback(db.handle), kdb_ok);
    EXPECT_EQ(state_of(db), "t | t: 0,first");
    EXPECT_EQ(db.run("insert into t values (2, 'then')"), "");
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    EXPECT_EQ(state_of(db), "t | t: 0,first;2,then");
}

// A commit whose record cannot be written fails, and leaves no part of its write in the journal, where a full disk may
// have let some of it in: killed then, the program leaves its transaction for the next opening to undo. Before, the
// commit's record that the failed write had left in the file told the next opening the transaction was committed.
TEST_F(KdbPowerFailure, ACommitWhoseWriteFailsPartWayLeavesItsTransactionToBeUndone) {
    given({"create table t (k int, s char(250))", "insert into t values (0, 'first')"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    given({"insert into t values (1, 'not committed')"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    // A statement's records and rows are written at its end: the commit writes its own record alone.
    ASSERT_EQ(db.run("update t set s = 'not committed either' where k = 1"), "");
    kdb::write_fails = [](std::string_view path) {
        if (path != kdb::Journal::path("d.db")) return false;
        // What the full disk let in of the write that fails: the commit's record, whole.
        const auto end = static_cast<int32_t>(read_file(path).value().size());
        const char record[] = {'C', static_cast<char>(end >> 24), static_cast<char>(end >> 16),
                               static_cast<char>(end >> 8), static_cast<char>(end)};
        const File journal = rt_fopen(path, OpenMode::append);
        std::fwrite(record, 1, sizeof record, journal.get());
        return true;
    };
    const ScopeExit sound([] { kdb::write_fails = nullptr; });
    EXPECT_EQ(kdb_commit(db.handle), kdb_file_error);
    kdb::write_fails = nullptr;

    for (const auto& [name, contents] : files_of_folder()) ScratchDirectory::write("killed/" + name, contents);
    {
        const KdbConnection after("killed/d.db");
        ASSERT_NE(after.handle, nullptr);
        EXPECT_EQ(state_of(after), "t | t: 0,first;1,not committed");
    }
    ASSERT_EQ(kdb_rollback(db.handle), kdb_ok);
    EXPECT_EQ(state_of(db), "t | t: 0,first;1,not committed");
}

// A commit whose record cannot be put on the disk is taken out of the journal again, and the rollback after it puts the
// journal's shorter length on the disk before the first old row: wherever the power fails, the transaction is whole,
// as the disk may have kept its record, or undone, never half undone; also where its rows are in a block that it took
// and wrote, whose later writes need no records on the disk. Before, the disk could keep the record that was taken out
// while the rollback's old rows reached the file, and the next opening undid nothing of a row half old.
TEST_F(KdbPowerFailure, ARollbackAfterACommitThatCouldNotReachTheDiskLeavesNoHalfOfItWhereverThePowerFails) {
    const struct {
        const char* changes;
        std::vector<std::string> left_open;
    } cases[] = {
        // t's three rows of 259 bytes lie in both sectors of its block.
        {"in place", {"update t set s = 'not committed'", "insert into t values (3, 'not committed')"}},
        {"in a block taken",
         {"insert into u values (1, 'not committed')", "insert into u values (2, 'not committed')",
          "insert into u values (3, 'not committed')"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.changes);
        db.close();
        std::filesystem::remove_all("cut");
        for (const auto& [name, contents] : files_of_folder()) std::filesystem::remove(name);
        ASSERT_EQ(db.create("d.db"), kdb_ok);
        given({"create table t (k int, s char(250))", "insert into t values (0, 'first')",
               "insert into t values (1, 'a')", "insert into t values (2, 'b')",
               "create table u (k int, s char(250))"});
        ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
        const std::string committed = state_of(db);
        db.close();
        const std::map<std::string, std::string> before = files_of_folder();

        std::vector<DiskRecorder::Event> events;
        std::string whole;
        {
            DiskRecorder recorder;
            db.open("d.db");
            for (const std::string& sql : c.left_open) ASSERT_EQ(db.run(sql), "") << sql;
            whole = state_of(db);
            kdb::sync_fails = [](std::string_view path) { return path == kdb::Journal::path("d.db"); };
            const ScopeExit sound([] { kdb::sync_fails = nullptr; });
            EXPECT_EQ(kdb_commit(db.handle), kdb_file_error);
            kdb::sync_fails = nullptr;
            EXPECT_EQ(kdb_rollback(db.handle), kdb_ok);
            EXPECT_EQ(state_of(db), committed);
            events = recorder.events();
        }
        kdb::storage_witness = nullptr;
        db.close();
        open_after_each_cut(before, events, [&](const KdbConnection& after, size_t cut) {
            const std::string state = state_of(after);
            EXPECT_TRUE(state == committed || state == whole)
                << "cut " << cut << " of " << events.size() << ": " << state;
        });
        if (HasFailure()) return;
    }
}

}  // namespace
}  // namespace kov::test
