#include "runtime/group_commit.h"

#include <chrono>

#include "runtime/files.h"
#include "runtime/runtime_test.h"

namespace kov::test {
namespace {

using GroupCommits = RuntimeTest;

// A reader sees each flush at once, while the commits go on behind; the stream's own handle stays the writer's.
TEST_F(GroupCommits, EachFlushIsReadAtOnceAndTheStreamWritesOnAfterTheLastCommit) {
    File stream = rt_fopen("live", OpenMode::create_update);
    ASSERT_TRUE(stream);
    File reader = rt_fopen("live", OpenMode::read);
    ASSERT_TRUE(reader);
    std::string expected;
    {
        const std::unique_ptr<GroupCommit> commit = GroupCommit::start(stream.get());
        ASSERT_NE(commit, nullptr);
        for (int page = 0; page < 200; ++page) {
            const std::string bytes = "page " + std::to_string(page) + ";";
            std::fputs(bytes.c_str(), stream.get());
            expected += bytes;
            ASSERT_TRUE(commit->flush()) << page;
            EXPECT_EQ(rt_file_size(reader.get()), static_cast<int64_t>(expected.size())) << page;
        }
        EXPECT_TRUE(commit->finish());
        std::fputs("after", stream.get());
        EXPECT_TRUE(commit->flush());
        // Destroyed with that commit still asked for.
    }
    std::fputs(".", stream.get());
    EXPECT_EQ(rt_fclose(std::move(stream)), 0);
    EXPECT_EQ(read_file("live"), expected + "after.");
}

// A close waits for its commit, never for the interval that gathers flushes; nor does the end of the committer with a
// flush still waiting. Either would keep the writer here for the hour.
TEST_F(GroupCommits, AFinishAndTheEndCommitWithoutWaitingOutTheInterval) {
    constexpr std::chrono::hours interval{1};
    File stream = rt_fopen("live", OpenMode::create_update);
    ASSERT_TRUE(stream);
    const auto started = std::chrono::steady_clock::now();
    {
        const std::unique_ptr<GroupCommit> commit = GroupCommit::start(stream.get(), interval);
        ASSERT_NE(commit, nullptr);
        std::fputs("page", stream.get());
        ASSERT_TRUE(commit->flush());
        EXPECT_TRUE(commit->finish());
        std::fputs(" and more", stream.get());
        ASSERT_TRUE(commit->flush());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::minutes(1));
    EXPECT_EQ(rt_fclose(std::move(stream)), 0);
    EXPECT_EQ(read_file("live"), "page and more");
}

TEST_F(GroupCommits, NoStreamNoCommitter) { EXPECT_EQ(GroupCommit::start(nullptr), nullptr); }

}  // namespace
}  // namespace kov::test
