// The host's programs that the tests run under Wine, such as the display's key sender: each has ended, and has been
// given its words as they were, when the call that runs it returns.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "runtime/files.h"
#include "support/scratch_directory.h"
#include "support/windows/program.h"

namespace kov::test {
namespace {

TEST(HostProgram, HasEndedWithItsWordsAsTheyWereWhenItsRunReturns) {
    const ScratchDirectory scratch;
    const std::string folder = host_path(scratch.path());
    if (folder.empty()) GTEST_SKIP() << "no host's programs outside Wine";
    // What a key sender types, with the quotes and backslashes that a command line treats apart.
    const std::string word = R"(say "hi" \ \"there\\" \)";
    // Wine's start of a host's program comes back at once, long before a program that takes a while has ended.
    ASSERT_TRUE(run_on_host(
        {"/bin/sh", "-c", R"(sleep 1; printf %s "$1" >"$0.part"; mv "$0.part" "$0")", folder + "/said", word}));
    EXPECT_EQ(read_file(scratch.path() + "\\said"), word);
}

}  // namespace
}  // namespace kov::test
