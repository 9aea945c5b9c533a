// A commit that fails: the null device takes every byte and refuses every commit.
#include <chrono>
#include <thread>

#include "runtime/files.h"
#include "runtime/group_commit.h"
#include "runtime/runtime_test.h"

namespace kov::test {
namespace {

using GroupCommits = RuntimeTest;

TEST_F(GroupCommits, ACommitThatFailsBehindTheWriterFailsALaterCall) {
    File stream = rt_fopen("/dev/null", OpenMode::write);
    ASSERT_TRUE(stream);
    const std::unique_ptr<GroupCommit> commit = GroupCommit::start(stream.get());
    ASSERT_NE(commit, nullptr);
    std::fputs("page", stream.get());
    // The bytes are handed over; their commit fails behind the writer and is told to the next call that asks, which
    // may be this flush itself when the committer is quick.
    commit->flush();
    EXPECT_FALSE(commit->finish());
    // And so on for every commit: many flushes, and the failure of their commits reaches the end.
    for (int page = 0; page < 100; ++page) commit->flush();
    EXPECT_FALSE(commit->finish());
}

// The committer gathers flushes for a while, but commits them on its own: a writer that never finishes still learns
// of the failure at a later flush.
TEST_F(GroupCommits, AFailedCommitReachesALaterFlushWithoutAFinish) {
    File stream = rt_fopen("/dev/null", OpenMode::write);
    ASSERT_TRUE(stream);
    const std::unique_ptr<GroupCommit> commit = GroupCommit::start(stream.get());
    ASSERT_NE(commit, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + 100 * GroupCommit::coalescing_interval;
    bool told = false;
    while (!told && std::chrono::steady_clock::now() < deadline) {
        std::fputs("page", stream.get());
        told = !commit->flush();
        std::this_thread::sleep_for(GroupCommit::coalescing_interval / 10);
    }
    EXPECT_TRUE(told);
}

// Streams written at once share the committing thread; each hears of its own commits only.
TEST_F(GroupCommits, AFailedCommitFailsOnlyItsOwnStream) {
    File failing = rt_fopen("/dev/null", OpenMode::write);
    File good = rt_fopen("live", OpenMode::create_update);
    ASSERT_TRUE(failing && good);
    const std::unique_ptr<GroupCommit> failing_commit = GroupCommit::start(failing.get());
    const std::unique_ptr<GroupCommit> good_commit = GroupCommit::start(good.get());
    ASSERT_NE(failing_commit, nullptr);
    ASSERT_NE(good_commit, nullptr);
    // Long enough for the thread to commit both behind the writers.
    for (int page = 0; page < 20; ++page) {
        std::fputs("page", failing.get());
        std::fputs("page", good.get());
        failing_commit->flush();
        EXPECT_TRUE(good_commit->flush()) << page;
        std::this_thread::sleep_for(GroupCommit::coalescing_interval / 4);
    }
    EXPECT_FALSE(failing_commit->finish());
    EXPECT_TRUE(good_commit->finish());
}

}  // namespace
}  // namespace kov::test
