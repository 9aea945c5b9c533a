#include <array>
#include <filesystem>
#include <memory>

#include "kdb/fixture.h"
#include "kdb/peer_program.h"
#include "support/temporary_folder.h"

namespace kov::test {
namespace {

using namespace std::chrono_literals;

// Long enough for a busy machine to start a program.
constexpr auto a_program_starts = 60s;

// Other programs on d.db, each of which runs kdb_peer.
class KdbPrograms : public KdbTest {};

TEST_F(KdbPrograms, AKilledProgramLeavesNoWorkDatabase) {
    given_numbers(500);
    db.close();
    const TemporaryFolder temporary(std::filesystem::absolute("temporary").string());
    PeerProgram sorter({"sort", "d.db"});
    ASSERT_TRUE(within(a_program_starts, [&] { return file_exists("sorting") || sorter.wait_for_exit(0ms); }));
    ASSERT_FALSE(sorter.wait_for_exit(0ms)) << "the sort failed";
    sorter.kill();
    EXPECT_TRUE(within(a_program_starts, [&] { return temporary.files().empty(); }))
        << temporary.files().front() << " was left";
}

// Readers who read without pause, each read overlapping another's, would keep the holder from writing back for as
// long as they went on, were it not let through after the reads under way.
TEST_F(KdbPrograms, TheHoldersWritingGetsThroughWhileReadersKeepReading) {
#ifdef _WIN32
    constexpr int rows = 40'000;
#else
    constexpr int rows = 10'000;  // which the sanitizers read as slowly
#endif
    constexpr int inserts = 50;
    constexpr auto bound = 60s;  // each writing waits for a read under way, which takes milliseconds
    given_numbers(rows);
    db.close();

    PeerProgram holder({"hold", "d.db", std::to_string(inserts)});
    ASSERT_TRUE(within(a_program_starts, [&] { return file_exists("holding") || holder.wait_for_exit(0ms); }))
        << "the holder did not start";
    std::array<std::unique_ptr<PeerProgram>, 6> readers;
    for (size_t i = 0; i < readers.size(); ++i) {
        const std::string name = "reader" + std::to_string(i);
        readers[i] = std::make_unique<PeerProgram>(std::vector<std::string>{"read", "d.db", name});
        ASSERT_TRUE(within(a_program_starts, [&] { return file_exists(name) || readers[i]->wait_for_exit(0ms); }));
        ASSERT_FALSE(readers[i]->wait_for_exit(0ms)) << name << " ended with " << *readers[i]->wait_for_exit(0ms);
    }

    ScratchDirectory::write("go", "");
    const std::optional<int> held = holder.wait_for_exit(bound);
    ScratchDirectory::write("stop", "");
    ASSERT_TRUE(held) << "the holder still waited after " << bound.count() << " s";
    EXPECT_EQ(held, 0);
    for (size_t i = 0; i < readers.size(); ++i) {
        const std::string name = "reader" + std::to_string(i);
        EXPECT_EQ(readers[i]->wait_for_exit(a_program_starts), 0) << name;
        EXPECT_GT(std::stoi(read_file(name).value_or("0")), 1) << name << " read only once";
    }
    EXPECT_EQ(KdbConnection("d.db").run("select count(*) from n"), std::to_string(rows + inserts));
}

}  // namespace
}  // namespace kov::test
