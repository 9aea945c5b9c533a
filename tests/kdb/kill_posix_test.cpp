#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "kdb/fixture.h"
#include "runtime/messages.h"
#include "support/allocation/failing_allocator.h"

namespace kov::test {
namespace {

class KdbKilled : public KdbTest {
protected:
    // Runs `work` on the test's database in a child process that is killed as soon as it is done, without closing
    // anything. The test's own connection is closed first: it would write to the file as it closes.
    void killed_after(const std::function<void()>& work) {
        db.close();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (db.open("d.db") != kdb_ok) _exit(1);
            work();
            raise(SIGKILL);
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    }

    static std::string in_the_file(std::string_view sql) { return KdbConnection("d.db").run(sql); }

    // Runs `work` in a child process of a user other than the one who made the files, where the test runs as the
    // system's administrator, who could read any file.
    static void as_another_user(const std::function<void()>& work) {
        constexpr uid_t nobody = 65534;
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (geteuid() == 0 && (setgid(nobody) != 0 || setuid(nobody) != 0)) _exit(2);
            work();
            _exit(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    static std::string text_of(int code) {
        char text[512] = "";
        kdb_error_text(code, text, sizeof text);
        return text;
    }
};

// Enough rows that their blocks outnumber those that are kept in memory.
constexpr int many_rows = 60'000;

TEST_F(KdbKilled, WhatWasCommittedStaysAndWhatWasNotIsUndone) {
    given_numbers(3);
    killed_after([&] {
        db.run("update n set b = 'new' where a = 2");
        db.run("insert into n values (4, 'four')");
        kdb_commit(db.handle);
        db.run("delete from n where a = 1");  // finished, though its transaction is still open when it dies
        db.run("update n set b = 'newer' where a = 2");
        db.run("insert into n values (5, 'five')");
    });
    EXPECT_EQ(in_the_file("select * from n"), "1,old;2,new;3,old;4,four");
}

TEST_F(KdbKilled, ATransactionOfManyStatementsLeftOpenIsUndoneWhole) {
    given_numbers(3);
    killed_after([&] {
        db.run("update n set b = 'new' where a = 2");
        db.run("delete from n where a = 3");
        KdbStatement insert(db.handle, "insert into n values (:a, 'more')");
        for (int a = 4; a <= 3000; ++a) insert.execute({std::to_string(a).c_str()});
    });
    EXPECT_EQ(in_the_file("select count(*), sum(a), min(b), max(b) from n"), "3,6,old,old");
    // Undone once: what the next program then does stays.
    db.open("d.db");
    given({"insert into n values (7, 'seven')"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    db.close();
    EXPECT_EQ(in_the_file("select count(*), sum(a) from n"), "4,13");
}

TEST_F(KdbKilled, ATransactionLeftOpenOverMoreBlocksThanAreKeptIsUndone) {
    given_numbers(many_rows);
    killed_after([&] {
        db.run("update n set b = 'new'");
        db.run("delete from n where a > 100");
        db.run("insert into n select a, 'more' from n");
    });
    EXPECT_EQ(in_the_file("select count(*), sum(a), min(b), max(b) from n"), "60000,1800030000,old,old");
}

// The changes are read back and undone a few at a time: beyond the blocks that any reading of the table keeps, the
// opening holds those it changed, which it writes once they are many, never the journal's records. Before, it held
// every change of the transaction at once, twice what the journal tells of.
TEST_F(KdbKilled, ALongTransactionLeftOpenIsUndoneInLittleMemory) {
    given({"create table w (a int not null, b char(200))"});
    KdbStatement insert(db.handle, "insert into w values (:a, 'old')");
    for (int a = 1; a <= 30'000; ++a) ASSERT_EQ(insert.execute({std::to_string(a).c_str()}), kdb_ok);
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    killed_after([&] {
        db.run("update w set b = 'new'");
        db.run("delete from w where a > 15000");
    });
    const std::uintmax_t journal = std::filesystem::file_size("j1d.db");
    ASSERT_GT(journal, 15'000'000u);
    const auto held_reading = [] {
        most_bytes_held_since_last_asked();
        EXPECT_EQ(in_the_file("select count(*), min(b), max(b) from w"), "30000,old,old");
        return most_bytes_held_since_last_asked();
    };
    const std::size_t undoing = held_reading();
    const std::size_t reading = held_reading();
    EXPECT_LT(undoing, reading + journal / 2) << reading << " " << journal;
}

TEST_F(KdbKilled, AJournalCutShortByTheKillIsUndoneUpToItsCut) {
    given_numbers(3);
    killed_after([&] {
        db.run("update n set b = 'new' where a = 2");
        db.run("delete from n where a = 3");
    });
    // What a write that the kill interrupted leaves: a record's first bytes.
    { std::ofstream("j1d.db", std::ios::binary | std::ios::app) << std::string("U\0\0\x0c\0\0\x10", 7); }
    EXPECT_EQ(in_the_file("select * from n"), "1,old;2,old;3,old");
}

// The journal's end tells how its last transaction ended, whatever else of it can no longer be read.
TEST_F(KdbKilled, ARecordDamagedBeforeTheLastCommitUndoesNothingCommitted) {
    given_numbers(3);
    killed_after([&] {
        db.run("update n set b = 'new' where a = 2");
        db.run("insert into n values (4, 'four')");
        kdb_commit(db.handle);
    });
    // The mark of the insert's end, before the commit's and the next transaction's begin.
    constexpr int statement_end_commit_and_begin = 3 * (1 + 4);
    {
        std::fstream journal("j1d.db", std::ios::binary | std::ios::in | std::ios::out);
        journal.seekp(-statement_end_commit_and_begin, std::ios::end);
        journal.put('?');
    }
    EXPECT_EQ(in_the_file("select * from n"), "1,old;2,new;3,old;4,four");
}

// A journal that cannot be read, such as one that another user's program left and keeps to itself, may tell of changes
// to undo: the database only reads, names the journal, and leaves it as it is until an opening can read it.
TEST_F(KdbKilled, AJournalThatCannotBeReadIsNamedAndKeptUntilItCanBe) {
    given_numbers(3);
    killed_after([&] {
        db.run("update n set b = 'new' where a = 2");
        db.run("delete from n where a = 3");
    });
    const std::string journal = read_file("j1d.db").value();
    const std::string told = "Read only: " + std::filesystem::absolute("j1d.db").string() + ".";
    ASSERT_EQ(sm_msg_set(DM_KDB_JOURNAL_UNREAD, "Read only: %s."), 0);
    using std::filesystem::perms;
    std::filesystem::permissions(".", perms::all);
    std::filesystem::permissions("d.db",
                                 perms::owner_read | perms::owner_write | perms::others_read | perms::others_write);
    std::filesystem::permissions("j1d.db", perms::none);

    for (int opening = 0; opening < 2; ++opening) {
        as_another_user([&] {
            KdbConnection other("d.db");
            EXPECT_EQ(kdb_warning, kdb_read_only);
            EXPECT_EQ(text_of(kdb_warning), told);
            EXPECT_EQ(other.run("delete from n"), kdb_failure(kdb_read_only));
            EXPECT_EQ(text_of(kdb_read_only), told);
            EXPECT_EQ(other.run("select * from n"), "1,old;2,new");

            // Another cause of reading only, later in the same program, has the usual text.
            const std::string usual = sm_msg_get(message_number(MSG_CLASS_DM, 256 + kdb_read_only));
            KdbConnection holder;
            ASSERT_EQ(holder.create("e" + std::to_string(opening) + ".db"), kdb_ok);
            const KdbConnection second("e" + std::to_string(opening) + ".db");
            EXPECT_EQ(kdb_warning, kdb_read_only);
            EXPECT_EQ(text_of(kdb_warning), usual);
            EXPECT_EQ(other.run("delete from n"), kdb_failure(kdb_read_only));
            EXPECT_EQ(text_of(kdb_read_only), told);
            EXPECT_EQ(second.run("create table t (a int)"), kdb_failure(kdb_read_only));
            EXPECT_EQ(text_of(kdb_read_only), usual);
        });
    }
    sm_msg_set(DM_KDB_JOURNAL_UNREAD, nullptr);

    std::filesystem::permissions("j1d.db", perms::owner_read | perms::owner_write);
    EXPECT_EQ(read_file("j1d.db"), journal);
    EXPECT_EQ(in_the_file("select * from n"), "1,old;2,old;3,old");
}

TEST_F(KdbKilled, ADropThatHadNotWrittenItsCommitIsUndoneWhole) {
    given({"create table k (a int not null primary key, b char(10))", "insert into k values (1, 'one')",
           "insert into k values (2, 'two')"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    killed_after([&] { db.run("drop table k"); });
    // The drop's table and blocks are written before its commit and the next transaction's begin are noted.
    const std::filesystem::path journal = "j1d.db";
    constexpr int commit_and_begin = 2 * (1 + 4);
    std::filesystem::resize_file(journal, std::filesystem::file_size(journal) - commit_and_begin);

    EXPECT_EQ(in_the_file("select * from k"), "1,one;2,two");
    EXPECT_EQ(in_the_file("select count(*) from syskeys"), "1");
    // Its blocks are its own again, not free for another table's rows.
    db.open("d.db");
    given({"create table other (c char(200))"});
    KdbStatement insert(db.handle, "insert into other values ('taken')");
    for (int row = 0; row < 100; ++row) ASSERT_EQ(insert.execute(), kdb_ok);
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    db.close();
    EXPECT_EQ(in_the_file("select * from k"), "1,one;2,two");
}

TEST_F(KdbKilled, AFilePutBackFromACopyIsNotChangedByTheKilledProgramsJournal) {
    given_numbers(3);
    given({"update n set b = 'copied'"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    std::filesystem::copy_file("d.db", "copy.db");
    given({"update n set b = 'old'"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    killed_after([&] {
        db.run("update n set b = 'new' where a = 2");
        db.run("delete from n where a = 3");
    });
    std::filesystem::copy_file("copy.db", "d.db", std::filesystem::copy_options::overwrite_existing);
    EXPECT_EQ(in_the_file("select * from n"), "1,copied;2,copied;3,copied");
}

TEST_F(KdbKilled, WhatWasRolledBackStaysUndone) {
    given_numbers(many_rows);
    killed_after([&] {
        db.run("update n set b = 'new'");
        db.run("delete from n where a > 100");
        db.run("insert into n select a, 'more' from n");
        kdb_rollback(db.handle);
    });
    EXPECT_EQ(in_the_file("select count(*), sum(a), min(b), max(b) from n"), "60000,1800030000,old,old");
}

TEST_F(KdbKilled, AFailedStatementStaysUndone) {
    given_numbers(many_rows);
    killed_after([&] {
        db.run("update n set b = 'new', a = 1 / (a - 59000)");  // fails with a NULL for a NOT NULL column
    });
    EXPECT_EQ(in_the_file("select count(*), sum(a), min(b), max(b) from n"), "60000,1800030000,old,old");
}

}  // namespace
}  // namespace kov::test
