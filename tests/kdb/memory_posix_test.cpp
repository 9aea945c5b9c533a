// How much memory a connection's work holds at once.
#include <filesystem>

#include "kdb/fixture.h"
#include "support/allocation/failing_allocator.h"

namespace kov::test {
namespace {

class KdbMemory : public KdbTest {};

// The blocks that a statement makes are kept in memory as those it reads are, a bounded number of them, not the whole
// of what it wrote. Before, a block taken for the table stayed in memory until the connection closed, however many
// more were taken after it, so that a long import held the file it had written.
TEST_F(KdbMemory, ALongInsertHoldsABoundedNumberOfItsBlocks) {
    given_numbers(20'000);
    given({"create table w (a int, s char(1000))"});
    most_bytes_held_since_last_asked();
    EXPECT_EQ(db.run("insert into w select a, b from n"), "");
    const std::size_t held = most_bytes_held_since_last_asked();
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    const std::uintmax_t written = std::filesystem::file_size("d.db");
    ASSERT_GT(written, 20'000'000u);
    EXPECT_LT(held, written / 2) << held << " " << written;
}

}  // namespace
}  // namespace kov::test
