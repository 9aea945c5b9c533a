#include <functional>

#include "kdb/block_chains.h"
#include "kdb/failure.h"
#include "kdb/fixture.h"
#include "kdb/storage/journal.h"
#include "kdb/storage/storage_file.h"
#include "runtime/format.h"
#include "runtime/scope_guard.h"

namespace kov::test {
namespace {

std::string contents(const char* path) { return read_file(path).value(); }

// Bytes written in hexadecimal, between which blanks are ignored.
std::string hex(std::string digits) {
    std::erase(digits, ' ');
    std::string bytes;
    for (size_t i = 0; i < digits.size(); i += 2)
        bytes += static_cast<char>(std::stoi(digits.substr(i, 2), nullptr, 16));
    return bytes;
}

std::string name(std::string text) { return text.append(32 - text.size(), '\0'); }

class KdbStorage : public KdbTest {
protected:
    void TearDown() override { kdb::write_fails = nullptr; }

    // Asks the file as a kill would leave it now.
    static std::string in_the_file(std::string_view sql) {
        ScratchDirectory::write("copy.db", contents("d.db"));
        return KdbConnection("copy.db").run(sql);
    }
};

TEST_F(KdbStorage, ANewDatabaseHasItsCatalog) {
    const std::string file = contents("d.db");
    ASSERT_EQ(file.size(), 3072u);
    EXPECT_EQ(file.substr(0, 64), "KDB " + hex("0001 0001 0000 0400 00000000 00000040") + std::string(44, '\0'));
    EXPECT_EQ(file.substr(64, 55),
              hex("00000000 0005 00") + name("systabs") + hex("0000 00000000 00040000 000000400000"));
    EXPECT_EQ(file.substr(1024, 83),
              hex("00000800 000D 00") + name("systabs") + hex("0000") + name("tname") + hex("0000 006A0000 00200000"));
    EXPECT_EQ(file.substr(2048, 48), hex("00000000 0009 00") + name("syskeys") + hex("0000") + "keytype");
    expect({{"select * from systabs",
             "systabs,0,4,64;syscols,0,4,1024;syskeys,0,6,0;syskeycols,0,4,0;sysrkeycols,0,4,0"}});
}

TEST_F(KdbStorage, RowsFollowTheFormat) {
    given({"create table t (i int, d double, w datetime, s char(3))",
           "insert into t values (-5, 1.0, '1850/12/31 01:02:03', 'ab')",
           "insert into t values ('-2147483648', -0.375, null, 'abc')", "delete from t where i = -5"});
    db.close();
    const std::string rows =
        hex("00000000 0002"
            "01 80000005 0000 40008000000000000000 0000 80320C1F010203 0000 616200 0000"
            "00 80000000 0000 BFFFC000000000000000 0000 00000000000000 8001 616263 0000");
    EXPECT_EQ(contents("d.db").substr(3072), rows + std::string(1024 - rows.size(), '\0'));
    db.open("d.db");
    expect({{"select * from t", "-2147483648,-0.375000,NULL,abc"}});
}

TEST_F(KdbStorage, BlocksAreChainedAndThoseOfADroppedTableUsedAgain) {
    given_numbers(60);
    EXPECT_EQ(contents("d.db").substr(3072, 6), hex("00001000 0035"));
    EXPECT_EQ(contents("d.db").substr(4096, 6), hex("00000000 0007"));
    given({"drop table n"});
    EXPECT_EQ(contents("d.db").substr(12, 4), hex("00000C00"));
    given_numbers(54);
    EXPECT_EQ(contents("d.db").size(), 5120u);
    EXPECT_EQ(contents("d.db").substr(64 + 4, 2), hex("0006"));
    expect({{"select count(*), max(a) from n", "54,54"}});
}

TEST_F(KdbStorage, TheCatalogGrowsBeyondItsFirstBlocks) {
    for (int i = 0; i < 50; ++i) {
        given({format_text("create table t%d (a int, b int, c int)", i),
               format_text("insert into t%d (c) values (%d)", i, i)});
    }
    db.open("d.db");
    for (int i = 0; i < 50; ++i) EXPECT_EQ(db.run(format_text("select c from t%d", i)), std::to_string(i));
}

TEST_F(KdbStorage, TheJournalFollowsItsFormatAndThePreviousOneIsKept) {
    std::filesystem::create_directory("data");
    db.create("data/x.db");
    given({"create table t (s char(1))"});
    db.close();
    const std::string previous = contents("data/j1x.db");
    db.open("data/x.db");
    EXPECT_EQ(contents("data/j0x.db"), previous);
    given({"insert into t values ('a')", "update t set s = 'b'", "delete from t"});
    kdb_rollback(db.handle);
    db.close();

    std::string journal = "KDBJ" + hex("0001 0001");
    for (const std::string record :
         {"B", "b", "A00000C00", "I00000C06 0004 00610000", "M00000C04 0002 0001", "M00000166 0004 00000C00", "c", "b",
          "U00000C06 0004 00610000 00620000", "c", "b", "D00000C06 0004 00620000", "c", "R", "B", "C"}) {
        journal += record[0] + hex(record.substr(1) + format_text("%08X", static_cast<int>(journal.size())));
    }
    EXPECT_EQ(contents("data/j1x.db"), journal);
}

// On Windows such a name is relative to the current directory of drive C:, here it is a plain file name.
#ifndef _WIN32
TEST_F(KdbStorage, ADriveEndsTheDirectoryOfTheJournalsName) {
    db.create("C:x.db");
    EXPECT_EQ(kdb_warning, kdb_ok);
    EXPECT_TRUE(file_exists("C:j1x.db"));
    given({"create table t (a int)", "insert into t values (1)"});
}
#endif

// There are more blocks than are kept in memory while they are changed.
TEST_F(KdbStorage, FailedStatementsAndRollbacksLeaveNothingBehind) {
    given_numbers(60'000);
    const std::string check = "select count(*), sum(a), min(b), max(b) from n";
    const std::string before = "60000,1800030000,old,old";

    EXPECT_EQ(db.run("update n set b = 'new', a = 1 / (a - 59000)"), kdb_failure(kdb_null_not_allowed));
    EXPECT_EQ(kdb_row_count, 58'999);
    EXPECT_EQ(db.run(check), before);
    EXPECT_EQ(in_the_file(check), before);

    given({"update n set b = 'new' where a > 100", "delete from n where a < 3000",
           "insert into n select a, 'more' from n where a < 6000"});
    EXPECT_EQ(db.run("insert into n select 1 / (a - 4000), b from n"), kdb_failure(kdb_null_not_allowed));
    EXPECT_EQ(db.run("select b, count(*) from n group by b"), "more,3000;new,57001");
    ASSERT_EQ(kdb_rollback(db.handle), kdb_ok);
    EXPECT_EQ(db.run(check), before);
    EXPECT_EQ(in_the_file(check), before);
}

TEST_F(KdbStorage, DefinitionsCommitWhatCameBefore) {
    given_numbers(1);
    expect({{"insert into n values (2, '')", ""}, {"create table n (a int)", kdb_failure(kdb_table_exists)}});
    kdb_rollback(db.handle);
    EXPECT_EQ(in_the_file("select a from n"), "1;2");

    given({"create table t (a int not null unique)"});
    KdbStatement insert(db.handle, "insert into t values (1)");
    kdb_rollback(db.handle);
    EXPECT_EQ(insert.execute(), kdb_unknown_table);

    given({"create table t (a int not null unique)", "drop table t"});
    kdb_rollback(db.handle);
    expect({{"select * from t", kdb_failure(kdb_unknown_table)}, {"select * from syskeys", ""}});
}

int writes_left;
bool disk_stays_full;

TEST_F(KdbStorage, AWriteErrorIsReportedAndLosesNothing) {
    given_numbers(120);
    given({"create table k (a int not null unique)", "insert into k values (1)"});
    db.close();
    const std::string original = contents("d.db");
    const auto state = [](const auto& ask) {
        return ask("select count(*), sum(a), min(b) from n") + ask("select * from k") + ask("select * from t") +
               ask("select tname from syskeys");
    };
    const auto ask_database = [&](const char* sql) { return db.run(sql); };

    for (const char* const sql : {"insert into n select * from n", "update n set b = 'new'", "delete from n",
                                  "create table t (a int references k (a))", "drop table k"}) {
        for (const bool stays_full : {false, true}) {
            for (int successes = 0;; ++successes) {
                SCOPED_TRACE(format_text("%s, after %d writes, stays full: %d", sql, successes, stays_full));
                db.close();
                ScratchDirectory::write("d.db", original);
                db.open("d.db");
                const std::string before = state(ask_database);

                writes_left = successes;
                disk_stays_full = stays_full;
                kdb::write_fails = [](std::string_view) {
                    return --writes_left == -1 || (writes_left < 0 && disk_stays_full);
                };
                const int executed = KdbStatement(db.handle, sql).execute();
                const bool needs_commit = executed == kdb_ok && !std::string_view(sql).starts_with("drop");
                const int code = needs_commit ? kdb_commit(db.handle) : executed;
                kdb::write_fails = nullptr;
                if (writes_left >= 0) {
                    EXPECT_NE(state(in_the_file), before);
                    break;
                }
                ASSERT_EQ(code, kdb_file_error);
                ASSERT_EQ(executed == kdb_ok ? kdb_rollback(db.handle) : kdb_commit(db.handle), kdb_ok);
                EXPECT_EQ(state(ask_database), before);
                EXPECT_EQ(state(in_the_file), before);
            }
        }
    }
}

// A statement that reaches the journal's limit as it takes a block fails and gives the block back, from the free list
// or the file's end, to link it from the table's last block or from its catalog row, whichever of its records found
// no room: every block stays in one chain, and the next insert takes the same block. Before, the block was lost.
TEST_F(KdbStorage, ABlockTakenAsTheJournalReachesItsLimitIsGivenBack) {
    const kdb::Position unlimited = kdb::journal_limit_for_changes;
    const ScopeExit limit_back([&] { kdb::journal_limit_for_changes = unlimited; });
    for (const bool free_block : {true, false}) {
        for (const std::string table : {"t", "e"}) {
            SCOPED_TRACE((free_block ? "a free block, " : "no free block, ") + table);
            db.close();
            for (const char* file : {"d.db", "j0d.db", "j1d.db"}) std::filesystem::remove(file);
            ASSERT_EQ(db.create("d.db"), kdb_ok);
            // Three rows fill t's block; e has none.
            given({"create table t (k int, s char(250))", "insert into t values (1, 'a')",
                   "insert into t values (2, 'b')", "insert into t values (3, 'c')",
                   "create table e (k int, s char(250))"});
            if (free_block) given({"create table u (x int)", "insert into u values (7)", "drop table u"});
            ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
            const auto rows = [&] { return db.run("select * from t") + " | " + db.run("select * from e"); };
            const std::string before = rows();
            const auto size = std::filesystem::file_size("d.db");

            for (int room = 0;; ++room) {
                ASSERT_LT(room, 1000);
                ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
                kdb::journal_limit_for_changes =
                    static_cast<kdb::Position>(std::filesystem::file_size("j1d.db")) + room;
                const std::string answer = db.run("insert into " + table + " values (9, 'new')");
                kdb::journal_limit_for_changes = unlimited;
                ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
                EXPECT_EQ(blocks_out_of_place(contents("d.db"), chains_of(db)), "") << "room " << room;
                if (answer.empty()) break;
                ASSERT_EQ(answer, kdb_failure(kdb_file_error)) << "room " << room;
                EXPECT_EQ(rows(), before) << "room " << room;
            }
            EXPECT_EQ(std::filesystem::file_size("d.db"), size + (free_block ? 0 : kdb::block_size));
            EXPECT_EQ(db.run("select k from " + table + " where k = 9"), "9");
        }
    }
}

// A session that commits and rolls back far more than its journal can hold keeps taking changes: once a transaction has
// ended, a long journal is begun anew. A transaction left open after that is still undone by the next opening. Before,
// every change failed once the journal reached its limit, until the database was opened again.
TEST_F(KdbStorage, ASessionKeepsSavingFarBeyondWhatItsJournalCanHold) {
    const kdb::Position unlimited = kdb::journal_limit_for_changes;
    const ScopeExit limit_back([&] { kdb::journal_limit_for_changes = unlimited; });
    kdb::journal_limit_for_changes = 16 * 1024;
    given({"create table w (a int not null, b char(200))"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    KdbStatement insert(db.handle, "insert into w values (:a, 'saved')");
    KdbStatement undone(db.handle, "update w set b = 'undone' where a = :a");
    for (int a = 1; a <= 400; ++a) {
        const std::string number = std::to_string(a);
        ASSERT_EQ(insert.execute({number.c_str()}), kdb_ok) << a;
        ASSERT_EQ(kdb_commit(db.handle), kdb_ok) << a;
        if (a % 10 != 0) continue;
        ASSERT_EQ(undone.execute({number.c_str()}), kdb_ok) << a;
        ASSERT_EQ(kdb_rollback(db.handle), kdb_ok) << a;
    }
    EXPECT_LE(std::filesystem::file_size("j1d.db"), 16u * 1024);
    const std::string saved = "saved,400";
    EXPECT_EQ(db.run("select b, count(*) from w group by b"), saved);

    given({"insert into w values (401, 'left open')", "update w set b = 'left open' where a < 5",
           "delete from w where a > 390"});
    ScratchDirectory::write("killed/j1d.db", contents("j1d.db"));
    ScratchDirectory::write("killed/d.db", contents("d.db"));
    const KdbConnection after("killed/d.db");
    EXPECT_EQ(after.run("select b, count(*) from w group by b"), saved);
}

// A process killed as a statement's blocks are written, before any of its writes, leaves a file that any program reads
// without repairs, one that does not undo what the journal tells included: a block that a link leads to is in the file.
// With the journal, the opening undoes the statement and gives back its block. Before, the link to a new block at the
// file's end was written first, and read as past the file's end (error 18).
TEST_F(KdbStorage, AKillWhileBlocksAreWrittenLeavesNoLinkPastTheFilesEnd) {
    // t's block is full, and u's block lies between it and the file's end.
    given({"create table t (k int, s char(250))", "insert into t values (1, 'a')", "insert into t values (2, 'b')",
           "insert into t values (3, 'c')", "create table u (k int)", "insert into u values (0)"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    // The database and its journal before each write of the database.
    static std::vector<std::pair<std::string, std::string>> before_writes;
    before_writes.clear();
    kdb::write_fails = [](std::string_view path) {
        if (path == "d.db") before_writes.emplace_back(contents("d.db"), contents("j1d.db"));
        return false;
    };
    given({"insert into t values (4, 'd')"});
    kdb::write_fails = nullptr;
    ASSERT_EQ(before_writes.size(), 2u);
    for (const auto& [file, journal] : before_writes) {
        ScratchDirectory::write("killed/d.db", file);
        {
            const KdbConnection after("killed/d.db");
            EXPECT_EQ(after.run("select k from t where k < 4"), "1;2;3");
        }
        std::filesystem::remove_all("killed");
        ScratchDirectory::write("killed/d.db", file);
        ScratchDirectory::write("killed/j1d.db", journal);
        const KdbConnection after("killed/d.db");
        EXPECT_EQ(after.run("select k from t"), "1;2;3");
        EXPECT_EQ(blocks_out_of_place(contents("killed/d.db"), chains_of(after)), "");
    }
}

// A journal begun anew whose shorter length cannot be synchronised still holds the next transaction from its start: the
// rollback undoes it, and so does the next opening after a kill. Before, the transaction was taken to begin where the
// journal had ended before it was cut back: the rollback failed with an internal error and a kill kept its changes.
TEST_F(KdbStorage, ATransactionAfterAJournalBegunAnewWithoutItsSyncIsStillUndone) {
    const kdb::Position usual_length = kdb::journal_begun_anew_beyond;
    const ScopeExit length_back([&] { kdb::journal_begun_anew_beyond = usual_length; });
    kdb::journal_begun_anew_beyond = 0;
    given({"create table w (a int not null, b char(20))", "insert into w values (1, 'saved')"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    static int syncs_failing;
    kdb::sync_fails = [](std::string_view path) { return path == kdb::Journal::path("d.db") && syncs_failing-- > 0; };
    const ScopeExit sound([] { kdb::sync_fails = nullptr; });
    for (const bool killed : {false, true}) {
        syncs_failing = 1;
        // The commit, or the next change, fails where the shorter journal cannot be synchronised before its record.
        const int committed = kdb_commit(db.handle);
        EXPECT_TRUE(committed == kdb_ok || committed == kdb_file_error) << committed;
        const std::string probe = db.run("insert into w values (3, 'undone')");
        EXPECT_TRUE(probe.empty() || probe == kdb_failure(kdb_file_error)) << probe;
        given({"insert into w values (2, 'undone')", "update w set b = 'undone' where a = 1"});
        if (!killed) {
            ASSERT_EQ(kdb_rollback(db.handle), kdb_ok);
            EXPECT_EQ(db.run("select b, count(*) from w group by b"), "saved,1");
            continue;
        }
        ScratchDirectory::write("killed/j1d.db", contents("j1d.db"));
        ScratchDirectory::write("killed/d.db", contents("d.db"));
        const KdbConnection after("killed/d.db");
        EXPECT_EQ(after.run("select b, count(*) from w group by b"), "saved,1");
    }
}

// A statement that fails because its journal can no longer be written, after it wrote some of its blocks, leaves its
// old rows in the file at once, for other programs to read; the rollback after it, and the commit once the journal
// has room, keep them. Before, the file kept what the statement wrote until the journal had room again.
TEST_F(KdbStorage, AStatementWhoseJournalCannotBeWrittenLeavesItsOldRowsInTheFile) {
    given({"create table w (a int not null, b char(200))"});
    KdbStatement insert(db.handle, "insert into w values (:a, 'old')");
    for (int a = 1; a <= 8'000; ++a) ASSERT_EQ(insert.execute({std::to_string(a).c_str()}), kdb_ok);
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    const KdbConnection reader("d.db");
    const std::string check = "select b, count(*) from w group by b";

    // The journal fails from the moment the statement's first blocks reach the file.
    static bool blocks_written;
    blocks_written = false;
    kdb::write_fails = [](std::string_view path) {
        if (path == "d.db") blocks_written = true;
        return path == kdb::Journal::path("d.db") && blocks_written;
    };
    EXPECT_EQ(db.run("update w set b = 'new'"), kdb_failure(kdb_file_error));
    EXPECT_TRUE(blocks_written);
    EXPECT_EQ(db.run(check), "old,8000");
    EXPECT_EQ(reader.run(check), "old,8000");
    EXPECT_EQ(kdb_rollback(db.handle), kdb_ok);
    EXPECT_EQ(reader.run(check), "old,8000");
    kdb::write_fails = nullptr;

    EXPECT_EQ(db.run("update w set b = 'then' where a = 1"), "");
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    EXPECT_EQ(reader.run(check), "old,7999;then,1");
    EXPECT_EQ(in_the_file(check), "old,7999;then,1");
}

// A file put back from a copy beside the journal of a program killed within a transaction: the copy is older than the
// drop of a table whose blocks the transaction then took, and the table and its blocks stay as the copy has them.
TEST_F(KdbStorage, AFilePutBackFromACopyKeepsTheBlocksThatAKilledTransactionTookAfterIt) {
    given({"create table t (k int, s char(250))", "insert into t values (0, 'first')",
           "create table u (k int, s char(250))", "insert into u values (1, 'a')", "insert into u values (2, 'b')",
           "insert into u values (3, 'c')", "insert into u values (4, 'd')"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    const std::string copied = contents("d.db");
    given({"drop table u"});
    // Into both blocks that u had, and one at the file's end.
    KdbStatement insert(db.handle, "insert into t values (:k, 'killed')");
    for (int k = 10; k < 17; ++k) ASSERT_EQ(insert.execute({std::to_string(k).c_str()}), kdb_ok);
    ScratchDirectory::write("killed/j1d.db", contents("j1d.db"));
    ScratchDirectory::write("killed/d.db", copied);

    const KdbConnection after("killed/d.db");
    EXPECT_EQ(after.run("select * from t"), "0,first");
    EXPECT_EQ(after.run("select * from u"), "1,a;2,b;3,c;4,d");
    EXPECT_EQ(after.run("insert into t values (5, 'after')"), "");
    ASSERT_EQ(kdb_commit(after.handle), kdb_ok);
    EXPECT_EQ(blocks_out_of_place(contents("killed/d.db"), chains_of(after)), "");
}

// A file put back from a copy beside the journal of a transaction left open that inserted a row where the copy has a
// row of a table since dropped, a row that begins at a sector's last byte: the copy's row stays. Before, the row was
// taken for the insert, as its first sector held what the insert left there, its status byte alone.
TEST_F(KdbStorage, AFilePutBackFromACopyKeepsARowWhereAKilledTransactionInserted) {
    // Two rows of 505 bytes a block: the second begins at the block's byte 511.
    given(
        {"create table t (k int, s char(496))", "insert into t values (1, 'one')", "insert into t values (2, 'two')"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    const std::string copied = contents("d.db");
    given({"drop table t", "create table v (k int, s char(496))", "insert into v values (3, 'three')"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    given({"insert into v values (4, 'killed')"});
    ScratchDirectory::write("killed/j1d.db", contents("j1d.db"));
    ScratchDirectory::write("killed/d.db", copied);

    EXPECT_EQ(KdbConnection("killed/d.db").run("select * from t"), "1,one;2,two");
}

TEST_F(KdbStorage, FilesReadAndWriteAtTheirPositionsWhateverElseUsedTheFile) {
    ScratchDirectory::write("f.db", "");
    kdb::StorageFile writer(rt_fopen("f.db", OpenMode::update));
    kdb::StorageFile reader(rt_fopen("f.db", OpenMode::read));
    const auto read = [](kdb::StorageFile& file, int64_t position, size_t size) {
        std::string bytes(size, '?');
        file.read(position, bytes);
        return bytes;
    };
    const auto fails = [](const auto& call) {
        try {
            call();
        } catch (const kdb::Failure& failure) {
            return failure.code == kdb_file_error;
        }
        return false;
    };

    writer.write(70000, "far");
    EXPECT_EQ(writer.size(), 70003);  // the size moves the file's position to its end
    writer.write(3, "near");
    EXPECT_EQ(read(reader, 70000, 3), "far");
    EXPECT_EQ(read(reader, 0, 8), std::string(3, '\0') + "near" + '\0');
    EXPECT_EQ(read(writer, 69999, 4), std::string(1, '\0') + "far");
    writer.write(0, "ab");
    EXPECT_EQ(reader.size(), 70003);
    EXPECT_EQ(read(reader, 0, 4), std::string("ab\0n", 4));

    EXPECT_TRUE(fails([&] { read(reader, 70001, 3); }));  // across the end
    EXPECT_TRUE(fails([&] { read(reader, 70003, 1); }));
    EXPECT_TRUE(fails([&] { read(reader, -1, 1); }));
    EXPECT_TRUE(fails([&] { writer.write(-1, "x"); }));
    EXPECT_TRUE(fails([&] { reader.write(0, "x"); }));  // opened for reading
    EXPECT_EQ(read(writer, 0, 7), std::string("ab\0near", 7));
}

TEST_F(KdbStorage, DamageGivesAnError) {
    given_numbers(60);
    db.close();
    const std::string original = contents("d.db");
    const std::pair<size_t, const char*> damages[] = {
        {4096, "00000C00"},                // a chain in a circle
        {3072, "00100000"},                // a link beyond the file
        {3072 + 4, "0036"},                // more slots than a block has
        {2048 + 6 + 9 * 77 + 69, "0063"},  // no such type
    };
    for (const auto& [position, bytes] : damages) {
        ScratchDirectory::write("x.db", std::string(original).replace(position, hex(bytes).size(), hex(bytes)));
        EXPECT_EQ(KdbConnection("x.db").run("select * from n"), kdb_failure(kdb_not_a_database)) << position;
    }
}

}  // namespace
}  // namespace kov::test
