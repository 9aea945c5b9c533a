#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "kdb/failure.h"
#include "kdb/fixture.h"
#include "kdb/storage/database_lock.h"

namespace kov::test {
namespace {

using kdb::DatabaseLock;

TEST(KdbLock, OneOpeningHoldsTheFileUntilItEnds) {
    const ScratchDirectory directory;
    ScratchDirectory::write("f", "");
    auto first = std::make_unique<DatabaseLock>(rt_fopen("f", OpenMode::update));
    DatabaseLock second(rt_fopen("f", OpenMode::update));
    EXPECT_TRUE(first->hold());
    EXPECT_TRUE(first->hold());
    EXPECT_FALSE(second.hold());
    int reads = 0;
    second.read_whole([&] {
        ++reads;
        EXPECT_EQ(read_file("f"), "");  // the lock keeps nobody from the file's bytes
    });
    EXPECT_EQ(reads, 1);
    { const DatabaseLock::Writing writing(*first); }
    first.reset();
    EXPECT_TRUE(second.hold());
    EXPECT_TRUE(DatabaseLock(nullptr).hold());
}

// A read and the holder's writing of blocks wait for each other, as they would in two programs.
TEST(KdbLock, AReadAndAWritingWaitForEachOther) {
    const ScratchDirectory directory;
    ScratchDirectory::write("f", "");
    DatabaseLock holder(rt_fopen("f", OpenMode::update));
    ASSERT_TRUE(holder.hold());
    DatabaseLock reader(rt_fopen("f", OpenMode::read));
    constexpr auto long_enough_to_notice = std::chrono::milliseconds(100);

    std::atomic<bool> wrote = false;
    std::thread writer;
    reader.read_whole([&] {
        writer = std::thread([&] {
            const DatabaseLock::Writing writing(holder);
            wrote = true;
        });
        std::this_thread::sleep_for(long_enough_to_notice);
        EXPECT_FALSE(wrote);
    });
    writer.join();
    EXPECT_TRUE(wrote);

    std::atomic<bool> read = false;
    std::thread reading;
    {
        const DatabaseLock::Writing writing(holder);
        reading = std::thread([&] { reader.read_whole([&] { read = true; }); });
        std::this_thread::sleep_for(long_enough_to_notice);
        EXPECT_FALSE(read);
    }
    reading.join();
    EXPECT_TRUE(read);
    EXPECT_THROW(reader.read_whole([] { kdb::fail(kdb_unknown_table); }), kdb::Failure);
    { const DatabaseLock::Writing writing(holder); }  // the failed read let go: this does not wait
}

// Two readers whose reads overlap, each beginning before the other ends, would keep the holder waiting for as long as
// they went on: a read that begins while the holder waits waits for its writing instead.
TEST(KdbLock, ReadersTakingTurnsCannotKeepTheHolderWaiting) {
    const ScratchDirectory directory;
    ScratchDirectory::write("f", "");
    DatabaseLock holder(rt_fopen("f", OpenMode::update));
    ASSERT_TRUE(holder.hold());
    DatabaseLock first(rt_fopen("f", OpenMode::read));
    DatabaseLock second(rt_fopen("f", OpenMode::read));
    constexpr auto long_enough_to_notice = std::chrono::milliseconds(200);

    std::atomic<bool> wrote = false;
    std::atomic<bool> second_read = false;
    bool second_saw_the_writing = false;
    std::thread writer;
    std::thread reader;
    first.read_whole([&] {
        writer = std::thread([&] {
            const DatabaseLock::Writing writing(holder);
            wrote = true;
        });
        std::this_thread::sleep_for(long_enough_to_notice);
        reader = std::thread([&] {
            second.read_whole([&] {
                second_saw_the_writing = wrote;
                second_read = true;
            });
        });
        std::this_thread::sleep_for(long_enough_to_notice);
        EXPECT_FALSE(second_read);
        EXPECT_FALSE(wrote);
    });
    writer.join();
    reader.join();
    EXPECT_TRUE(second_saw_the_writing);
    first.read_whole([] {});  // nothing is left shut
    { const DatabaseLock::Writing writing(holder); }
}

// A second name of the file, which the process cannot tell from another file, is kept out as another program would be.
class KdbOneHolder : public KdbTest {
protected:
    void SetUp() override {
        KdbTest::SetUp();
        given_numbers(2);
        std::filesystem::create_hard_link("d.db", "e.db");
    }
};

TEST_F(KdbOneHolder, AnotherOpeningOnlyReadsAndLeavesTheJournalAlone) {
    const std::string journal = read_file("j1d.db").value();
    KdbConnection other("e.db");
    EXPECT_EQ(kdb_warning, kdb_read_only);
    EXPECT_FALSE(file_exists("j1e.db"));
    EXPECT_EQ(read_file("j1d.db"), journal);
    for (const char* const sql :
         {"insert into n values (3, '')", "delete from n", "create table t (a int)", "drop table n"})
        EXPECT_EQ(other.run(sql), kdb_failure(kdb_read_only)) << sql;
    EXPECT_EQ(kdb_commit(other.handle), kdb_ok);
    EXPECT_EQ(kdb_rollback(other.handle), kdb_ok);

    given({"insert into n values (3, 'new')"});
    EXPECT_EQ(other.run("select a, b from n"), "1,old;2,old;3,new");
    ASSERT_EQ(kdb_rollback(db.handle), kdb_ok);
    EXPECT_EQ(other.run("select a from n"), "1;2");

    EXPECT_EQ(KdbConnection(kdb_system_name).run("drop database 'e.db'"), kdb_failure(kdb_database_open));
    db.close();
    other.close();
    KdbConnection now("e.db");
    EXPECT_EQ(kdb_warning, kdb_ok);
    EXPECT_EQ(now.run("delete from n where a = 1"), "");
}

TEST_F(KdbOneHolder, EveryNameOfTheFileMeetsTheHold) {
    std::vector<std::string> names = {"e.db", "./d.db", std::filesystem::absolute("d.db").string()};
#ifdef _WIN32
    names.push_back("D.DB");
#endif
    std::error_code no_links;
    std::filesystem::create_symlink("d.db", "s.db", no_links);
    if (!no_links) names.push_back("s.db");
    for (const std::string& name : names) {
        KdbConnection other(name);
        EXPECT_EQ(kdb_warning, kdb_read_only) << name;
        EXPECT_EQ(other.run("delete from n"), kdb_failure(kdb_read_only)) << name;
    }
    EXPECT_EQ(db.run("select a from n"), "1;2");
}

TEST_F(KdbOneHolder, AnOpeningWithoutAJournalHoldsNothing) {
    db.close();
    remove_file("j1d.db");
    ScratchDirectory::write("j1d.db/in the way", "");
    ASSERT_EQ(db.open("d.db"), kdb_ok);
    ASSERT_EQ(kdb_warning, kdb_read_only);
    KdbConnection other("e.db");
    EXPECT_EQ(kdb_warning, kdb_ok);
    EXPECT_EQ(other.run("delete from n where a = 1"), "");
    EXPECT_EQ(db.run("select a from n"), "2");
}

}  // namespace
}  // namespace kov::test
