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

// The opening that undoes a killed transaction gives its blocks back a bounded number at a time, not the whole of
// what the transaction took at once. Before, every block given back was held until the end.
TEST_F(KdbMemory, TheOpeningAfterAKilledLongInsertHoldsABoundedNumberOfTheBlocksItGivesBack) {
    namespace fs = std::filesystem;
    given_numbers(20'000);
    given({"create table w (a int, s char(1000))"});
    ASSERT_EQ(kdb_commit(db.handle), kdb_ok);
    given({"insert into w select a, b from n"});
    // What a kill leaves: the files as the open connection has written them.
    fs::create_directory("killed");
    for (const char* name : {"d.db", "j1d.db"}) fs::copy_file(name, fs::path("killed") / name);
    const std::uintmax_t written = fs::file_size("killed/d.db");
    ASSERT_GT(written, 20'000'000u);
    db.close();

    most_bytes_held_since_last_asked();
    const KdbConnection opening("killed/d.db");
    const std::size_t held = most_bytes_held_since_last_asked();
    EXPECT_EQ(opening.run("select count(*) from w"), "0");
    EXPECT_LT(held, written / 2) << held << " " << written;
}

}  // namespace
}  // namespace kov::test
