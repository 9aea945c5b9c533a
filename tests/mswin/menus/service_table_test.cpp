#include "mswin/menus/service_table.h"

#include <gtest/gtest.h>

#include <new>

#include "runtime/display_hook.h"
#include "runtime/qz/stream.h"
#include "runtime/scope_guard.h"

namespace kov {
namespace {

// The toolbar library calls the services from its own module, which no exception may unwind into: a service that
// runs out of memory answers its failure to the library.
TEST(ServiceTable, AServiceThatRunsOutOfMemoryAnswersTheLibrary) {
    const ScopedValue notices(
        display_hook, +[](unsigned, int, void*) -> int { throw std::bad_alloc(); });
    int answer = 0;
    EXPECT_NO_THROW(answer = (*mw_service_table.display_hook)(0, 0, nullptr));
    EXPECT_EQ(answer, -1);

    // A write stays failed, since the library looks at the stream's error once it has written all.
    struct NoRoom : StreamDriver {
        int64_t read(int64_t, void*, size_t) override { return -1; }
        bool write(int64_t, std::string_view) override { throw std::bad_alloc(); }
        int64_t size() override { return 0; }
        bool truncate(int64_t) override { return false; }
    };
    KFILE stream{.driver = std::make_unique<NoRoom>(), .writable = true};
    EXPECT_NO_THROW(answer = mw_service_table.write_u16(&stream, 7));
    EXPECT_EQ(answer, -1);
    EXPECT_NE(mw_service_table.stream_error(&stream), 0);
}

}  // namespace
}  // namespace kov
