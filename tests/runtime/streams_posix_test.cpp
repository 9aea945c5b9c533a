// Streams on the host: the write that a close still owes to a device that is always full.
#include <cstdio>
#include <utility>

#include "runtime/files.h"
#include "runtime/runtime_test.h"

namespace kov::test {
namespace {

using Streams = RuntimeTest;

// What a stream holds back is written as it closes: when that write fails, as on a full disk, the close says so.
TEST_F(Streams, ACloseWhoseWriteFailsFails) {
    File file = rt_fopen("/dev/full", OpenMode::write);
    ASSERT_TRUE(file);
    ASSERT_EQ(std::fwrite("%PDF", 1, 4, file.get()), 4u) << "the stream holds it back";
    EXPECT_EQ(rt_fclose(std::move(file)), -1);
}

}  // namespace
}  // namespace kov::test
