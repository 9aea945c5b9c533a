// Output over a file that another program holds open: written where that program lets others write, refused before
// the run writes where it does not.
#include <windows.h>

#include <gmock/gmock.h>

#include "runtime/files.h"
#include "rw/output/destinations.h"
#include "support/windows/read_elsewhere.h"

namespace kov::test {
namespace {

using testing::HasSubstr;

constexpr const char* drivers[] = {"text", "csv", "postscript", "pdf"};

// A file that another program reads, letting others write it as most readers do, gets the new output, and nothing is
// left beside it.
TEST_F(Destinations, AFileAnotherProgramReadsGetsTheOutput) {
    for (const char* driver : drivers) {
        rw_error_reset();
        ScratchDirectory::write("r.out", "last week's output, which is longer than this week's");
        const OwnedHandle other = read_elsewhere("r.out", FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_TRUE(other);
        rw_output_request request{.driver = driver, .output = "r.out", .overwrite = 1};
        EXPECT_EQ(report(request, {"this week"}), 0) << driver << ": " << last_error();
        const std::string written = read_file("r.out").value_or("");
        EXPECT_THAT(written, HasSubstr(driver == std::string_view("pdf") ? "%%EOF" : "this week")) << driver;
        EXPECT_THAT(written, testing::Not(HasSubstr("last week"))) << driver;
        EXPECT_EQ(read_directory(".")->size(), 3u) << driver << ": nothing is left beside it";
    }
}

// A file that another program holds open without leave for others to write it cannot be created for the output: the
// run says so of that file before it writes, and the file stays as it was.
TEST_F(Destinations, AFileAnotherProgramKeepsFromWritersIsNotCreatedForTheOutput) {
    for (const char* driver : drivers) {
        rw_error_reset();
        ScratchDirectory::write("r.out", "last week's output");
        const OwnedHandle other = read_elsewhere("r.out", FILE_SHARE_READ);
        ASSERT_TRUE(other);
        rw_output_request request{.driver = driver, .output = "r.out", .overwrite = 1};
        EXPECT_NE(report(request, {"this week"}), 0) << driver;
        EXPECT_THAT(last_error(), HasSubstr("File IO error: 'r.out'")) << driver;
        EXPECT_THAT(last_error(), HasSubstr("Cannot create file for output.")) << driver;
        EXPECT_EQ(read_file("r.out"), "last week's output") << driver;
        EXPECT_EQ(read_directory(".")->size(), 3u) << driver << ": nothing is left beside it";
    }
}

}  // namespace
}  // namespace kov::test
