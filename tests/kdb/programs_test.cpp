#include <algorithm>
#include <array>
#include <charconv>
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
    std::vector<std::string> left;
    EXPECT_TRUE(within(a_program_starts,
                       [&] {
                           left = temporary.files();
                           return left.empty();
                       }))
        << left.front() << " was left";
}

#ifdef _WIN32
constexpr int rows = 40'000;
#else
constexpr int rows = 10'000;  // which the sanitizers read as slowly
#endif
constexpr auto bound = 60s;  // each writing waits for a read under way, which takes milliseconds

// Readers who read d.db without pause, each read overlapping another's; a holder must be there when they start.
using Readers = std::array<std::unique_ptr<PeerProgram>, 6>;

std::string reader_name(size_t index) { return "reader" + std::to_string(index); }

void start_readers(Readers& readers) {
    for (size_t i = 0; i < readers.size(); ++i) {
        readers[i] = std::make_unique<PeerProgram>(std::vector<std::string>{"read", "d.db", reader_name(i)});
        ASSERT_TRUE(
            within(a_program_starts, [&] { return file_exists(reader_name(i)) || readers[i]->wait_for_exit(0ms); }))
            << reader_name(i) << " did not start";
        ASSERT_FALSE(readers[i]->wait_for_exit(0ms))
            << reader_name(i) << " ended with " << *readers[i]->wait_for_exit(0ms);
    }
}

// How many reads the reader has told of; 0 when it has told nothing.
int reads_of(size_t index) {
    const std::string told = read_file(reader_name(index)).value_or("");
    int reads = 0;
    std::from_chars(told.data(), told.data() + told.size(), reads);
    return reads;
}

// Each reader is stopped, and must have read more than once.
void stop_readers(Readers& readers) {
    ScratchDirectory::write("stop", "");
    for (size_t i = 0; i < readers.size(); ++i) {
        EXPECT_EQ(readers[i]->wait_for_exit(a_program_starts), 0) << reader_name(i);
        EXPECT_GT(reads_of(i), 1) << reader_name(i) << " read only once";
    }
}

// A program that tries to hold d.db and, once the file "go" appears, inserts that many rows. It makes the file
// "holding" when it holds d.db: remove that first.
std::unique_ptr<PeerProgram> start_holder(int inserts) {
    return std::make_unique<PeerProgram>(std::vector<std::string>{"hold", "d.db", std::to_string(inserts)});
}

// Without the gate, readers who read without pause would keep the holder from writing back for as long as they went on.
TEST_F(KdbPrograms, TheHoldersWritingGetsThroughWhileReadersKeepReading) {
    constexpr int inserts = 50;
    given_numbers(rows);
    db.close();

    const std::unique_ptr<PeerProgram> holder = start_holder(inserts);
    ASSERT_TRUE(within(a_program_starts, [&] { return file_exists("holding") || holder->wait_for_exit(0ms); }))
        << "the holder did not start";
    ASSERT_FALSE(holder->wait_for_exit(0ms)) << "the holder ended with " << *holder->wait_for_exit(0ms);
    Readers readers;
    ASSERT_NO_FATAL_FAILURE(start_readers(readers));

    ScratchDirectory::write("go", "");
    const std::optional<int> held = holder->wait_for_exit(bound);
    stop_readers(readers);
    ASSERT_TRUE(held) << "the holder still waited after " << bound.count() << " s";
    EXPECT_EQ(held, 0);
    EXPECT_EQ(KdbConnection("d.db").run("select count(*) from n"), std::to_string(rows + inserts));
}

// The holder is killed while it waits to write and readers read. Of the programs that then try to hold the file at
// once, one does, and its writing gets through.
TEST_F(KdbPrograms, AKilledHoldersSuccessorWritesWhileReadersKeepReading) {
    constexpr int inserts = 20;
    given_numbers(rows);
    db.close();

    const std::unique_ptr<PeerProgram> killed = start_holder(0);
    ASSERT_TRUE(within(a_program_starts, [&] { return file_exists("holding") || killed->wait_for_exit(0ms); }))
        << "the holder did not start";
    ASSERT_FALSE(killed->wait_for_exit(0ms)) << "the holder ended with " << *killed->wait_for_exit(0ms);
    Readers readers;
    ASSERT_NO_FATAL_FAILURE(start_readers(readers));
    killed->kill();

    // Removed before any of them starts, since the first may hold the file before the last has started.
    remove_file("holding");
    std::array<std::unique_ptr<PeerProgram>, 3> candidates;
    for (auto& candidate : candidates) candidate = start_holder(inserts);
    const auto refused = [&] {
        return std::ranges::count_if(candidates,
                                     [](const auto& candidate) { return candidate->wait_for_exit(0ms) == 1; });
    };
    EXPECT_TRUE(within(a_program_starts, [&] { return file_exists("holding") && refused() == 2; }))
        << refused() << " of the three were refused, and " << (file_exists("holding") ? "one" : "none")
        << " holds the file";
    const auto successor =
        std::ranges::find_if(candidates, [](const auto& candidate) { return !candidate->wait_for_exit(0ms); });
    ASSERT_NE(successor, candidates.end()) << "nobody holds the file";

    ScratchDirectory::write("go", "");
    const std::optional<int> held = (*successor)->wait_for_exit(bound);
    stop_readers(readers);
    ASSERT_TRUE(held) << "the successor still waited after " << bound.count() << " s";
    EXPECT_EQ(held, 0);
    EXPECT_EQ(KdbConnection("d.db").run("select count(*) from n"), std::to_string(rows + inserts));
}

}  // namespace
}  // namespace kov::test
