#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "kdb/fixture.h"
#include "runtime/os.h"

namespace kov::test {
namespace {

// Another program, forked before this one opens any database, that runs `work` and is told when to go on.
class OtherProgram {
public:
    using Work = std::function<void(OtherProgram&)>;
    explicit OtherProgram(const Work& work) {
        if (pipe(to_child_) != 0 || pipe(to_parent_) != 0) std::abort();
        child_ = fork();
        if (child_ != 0) return;
        work(*this);
        _exit(::testing::Test::HasFailure() ? 1 : 0);
    }
    OtherProgram(const OtherProgram&) = delete;
    OtherProgram& operator=(const OtherProgram&) = delete;
    ~OtherProgram() {
        if (child_ > 0) kill(child_, SIGKILL);
        finish();
        for (const int end : {to_child_[0], to_child_[1], to_parent_[0], to_parent_[1]}) close(end);
    }

    // Each side's turn: the child signals and waits, or the parent waits for the signal and answers it.
    void signal() { write_byte(child_ == 0 ? to_parent_[1] : to_child_[1]); }
    void wait() { read_byte(child_ == 0 ? to_child_[0] : to_parent_[0]); }

    void kill_it() {
        kill(child_, SIGKILL);
        finish();
    }
    // True when it ended by itself with no failed check.
    bool succeeded() {
        finish();
        return WIFEXITED(status_) && WEXITSTATUS(status_) == 0;
    }

private:
    static void write_byte(int end) {
        if (::write(end, "x", 1) != 1) std::abort();
    }
    static void read_byte(int end) {
        char byte = 0;
        if (::read(end, &byte, 1) != 1) _exit(2);
    }
    void finish() {
        if (child_ > 0 && waitpid(child_, &status_, 0) == child_) child_ = -1;
    }

    pid_t child_ = -1;
    int status_ = 0;
    int to_child_[2] = {-1, -1};
    int to_parent_[2] = {-1, -1};
};

class KdbTwoPrograms : public KdbTest {
protected:
    void SetUp() override {
        KdbTest::SetUp();
        given_numbers(2);
        db.close();
    }
};

TEST_F(KdbTwoPrograms, TheSecondOnlyReadsAndTheFirstStillRollsBack) {
    OtherProgram first([](OtherProgram& self) {
        KdbConnection held("d.db");
        EXPECT_EQ(kdb_warning, kdb_ok);
        EXPECT_EQ(held.run("insert into n values (3, 'new')"), "");
        self.signal();
        self.wait();
        EXPECT_EQ(kdb_rollback(held.handle), kdb_ok);
        EXPECT_EQ(held.run("select a from n"), "1;2");
        self.signal();
        self.wait();
    });
    first.wait();
    const std::string journal = read_file("j1d.db").value();
    const std::string previous_journal = read_file("j0d.db").value();
    ASSERT_EQ(db.open("d.db"), kdb_ok);
    EXPECT_EQ(kdb_warning, kdb_read_only);
    EXPECT_EQ(read_file("j1d.db"), journal);
    EXPECT_EQ(read_file("j0d.db"), previous_journal);
    EXPECT_EQ(db.run("select a, b from n"), "1,old;2,old;3,new");
    EXPECT_EQ(db.run("update n set b = 'mine'"), kdb_failure(kdb_read_only));
    EXPECT_EQ(KdbConnection(kdb_system_name).run("drop database 'd.db'"), kdb_failure(kdb_database_open));

    first.signal();
    first.wait();
    EXPECT_EQ(db.run("select a from n"), "1;2");
    first.signal();
    EXPECT_TRUE(first.succeeded());
}

TEST_F(KdbTwoPrograms, TheHoldLastsUntilClosingOrTheEnd) {
    OtherProgram closing([](OtherProgram& self) {
        KdbConnection held("d.db");
        self.signal();
        self.wait();
        held.close();
        self.signal();
        self.wait();
    });
    closing.wait();
    EXPECT_EQ(KdbConnection("d.db").run("delete from n"), kdb_failure(kdb_read_only));
    closing.signal();
    closing.wait();
    EXPECT_EQ(KdbConnection("d.db").run("delete from n where a = 1"), "");
    closing.signal();
    EXPECT_TRUE(closing.succeeded());

    OtherProgram killed([](OtherProgram& self) {
        KdbConnection held("d.db");
        self.signal();
        self.wait();
    });
    killed.wait();
    EXPECT_EQ(KdbConnection("d.db").run("delete from n"), kdb_failure(kdb_read_only));
    killed.kill_it();
    KdbConnection after("d.db");
    EXPECT_EQ(kdb_warning, kdb_ok);
    EXPECT_EQ(after.run("select a from n"), "2");
}

// Single inserts of 1, 2, 3 ...: whatever moment a reader sees, the numbers it finds run from 1 to their count.
TEST_F(KdbTwoPrograms, AReaderNeverSeesHalfOfAWrite) {
    constexpr int inserts = 4000;
    OtherProgram writer([](OtherProgram& self) {
        KdbConnection held("d.db");
        held.run("delete from n");
        kdb_commit(held.handle);
        self.signal();
        KdbStatement insert(held.handle, "insert into n values (:a, 'row')");
        for (int a = 1; a <= inserts; ++a) ASSERT_EQ(insert.execute({std::to_string(a).c_str()}), kdb_ok);
        kdb_commit(held.handle);
    });
    writer.wait();
    ASSERT_EQ(db.open("d.db"), kdb_ok);
    constexpr int most_reads = 20'000;  // should the writer stop early
    int reads = 0;
    for (int seen = 0; seen < inserts; ++reads) {
        ASSERT_LT(reads, most_reads);
        const std::string answer = db.run("select count(*), sum(a), min(b) from n");
        const size_t comma = answer.find(',');
        ASSERT_NE(comma, std::string::npos) << answer;
        seen = std::stoi(answer.substr(0, comma));
        const long long sum = static_cast<long long>(seen) * (seen + 1) / 2;
        ASSERT_EQ(answer, seen == 0 ? "0,NULL,NULL" : std::to_string(seen) + "," + std::to_string(sum) + ",row");
    }
    EXPECT_TRUE(writer.succeeded());
}

// A program that the holder starts and that outlives it inherits nothing of the file: the hold ends with the holder.
TEST_F(KdbTwoPrograms, AProgramThatTheHolderStartsKeepsNothing) {
    OtherProgram starting([](OtherProgram& self) {
        KdbConnection held("d.db");
        EXPECT_TRUE(os::launch("sleep 3"));
        self.signal();
        self.wait();
    });
    starting.wait();
    starting.kill_it();
    KdbConnection after("d.db");
    EXPECT_EQ(kdb_warning, kdb_ok);
    EXPECT_EQ(after.run("delete from n where a = 1"), "");
}

}  // namespace
}  // namespace kov::test
