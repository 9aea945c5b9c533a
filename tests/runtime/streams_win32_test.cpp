// Streams where Windows has a say: the write that a close still owes to a pipe nobody reads.
#include <windows.h>

#include <cstdio>
#include <utility>

#include "runtime/files.h"
#include "runtime/runtime_test.h"

namespace kov::test {
namespace {

using Streams = RuntimeTest;

// What a stream holds back is written as it closes: when that write fails, as on a full disk, the close says so, though
// the system's own close of the stream may not. Before, a document saved whole as it closed stood empty on the disk
// and the user was told that it was saved. A pipe whose reading end has gone takes no more.
TEST_F(Streams, ACloseWhoseWriteFailsFails) {
    const char* place = "\\\\.\\pipe\\kov-closes-unread";
    const HANDLE reader = CreateNamedPipeA(place, PIPE_ACCESS_INBOUND, PIPE_TYPE_BYTE, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    File file = rt_fopen(place, OpenMode::write);
    ASSERT_TRUE(file);
    CloseHandle(reader);
    ASSERT_EQ(std::fwrite("%PDF", 1, 4, file.get()), 4u) << "the stream holds it back";
    EXPECT_EQ(rt_fclose(std::move(file)), -1);
}

}  // namespace
}  // namespace kov::test
