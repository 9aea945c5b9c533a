#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "dm/dialogs/install.h"
#include "dm/dm_test.h"
#include "runtime/files.h"
#include "runtime/format.h"
#include "runtime/os.h"
#include "runtime/text.h"

namespace kov::test {
namespace {

namespace fs = std::filesystem;

constexpr auto listing_wait = std::chrono::seconds(20);
constexpr auto listing_poll = std::chrono::milliseconds(20);
constexpr int standard_streams = 3;

// What the descriptors of a program that the run-time starts lead to, by number: a shell lists its own, from a
// command that it runs in the background, since it would redirect its own output for one in the foreground.
std::vector<std::string> descriptors_of_a_started_program() {
    if (!os::launch("sh -c 'ls -l /proc/$$/fd > fds.part & wait; mv fds.part fds.txt'")) return {};
    const auto until = std::chrono::steady_clock::now() + listing_wait;
    while (!fs::exists("fds.txt") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(listing_poll);
    const std::string listing = read_file("fds.txt").value_or("");
    std::vector<std::string> targets;
    for (const std::string_view line : split_lines(listing)) {
        const size_t arrow = line.find(" -> ");
        if (arrow == std::string_view::npos) continue;
        const size_t number = line.rfind(' ', arrow - 1) + 1;
        const size_t descriptor = std::stoul(std::string(line.substr(number, arrow - number)));
        if (targets.size() <= descriptor) targets.resize(descriptor + 1);
        targets[descriptor] = std::string(line.substr(arrow + 4));
    }
    return targets;
}

class StartedProgram : public DmTest {
protected:
    StartedProgram() { dbi_install_functions(); }
};

// A started program gets the standard streams, and none of the files that the application or the run-time has open.
TEST_F(StartedProgram, InheritsTheStandardStreamsAlone) {
    EXPECT_EQ(output_of(R"(call note(dm_kpl_fopen("kpl.txt", "w")))"), "0");
    const File own = rt_fopen("own.txt", OpenMode::create_update);
    const std::optional<NewFile> temporary = create_unique_file(".", "tmp");
    ASSERT_TRUE(own && temporary);

    const std::vector<std::string> targets = descriptors_of_a_started_program();
    ASSERT_GE(targets.size(), standard_streams);
    for (int stream = 0; stream < standard_streams; ++stream)
        EXPECT_EQ(targets[stream], fs::read_symlink(format_text("/proc/self/fd/%d", stream)).string()) << stream;
    for (const std::string& file : {std::string("kpl.txt"), std::string("own.txt"), temporary->path}) {
        EXPECT_THAT(targets, testing::Not(testing::Contains(fs::canonical(file).string()))) << file;
    }
    run("call dm_kpl_fclose(0)");
}

}  // namespace
}  // namespace kov::test
