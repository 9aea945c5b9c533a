// Output over a file that another program holds open: written where that program lets others write, refused before
// the run writes where it does not.
#include <windows.h>

#include <gmock/gmock.h>

#include "runtime/files.h"
#include "runtime/scope_guard.h"
#include "rw/output/destinations.h"

namespace kov::test {
namespace {

using testing::HasSubstr;

constexpr const char* drivers[] = {"text", "csv", "postscript", "pdf"};

// Opens the file as another program that reads it does, sharing it with others for `shared` (FILE_SHARE_...).
HANDLE read_elsewhere(const char* path, DWORD shared) {
    return CreateFileA(path, GENERIC_READ, shared, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// A file that another program reads, letting others write it as most readers do, gets the new output, and nothing is
// left beside it.
TEST_F(Destinations, AFileAnotherProgramReadsGetsTheOutput) {
    for (const char* driver : drivers) {
        rw_error_reset();
        ScratchDirectory::write("r.out", "last week's output, which is longer than this week's");
        const HANDLE other = read_elsewhere("r.out", FILE_SHARE_READ | FILE_SHARE_WRITE);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        const ScopeExit close([other] { CloseHandle(other); });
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
        const HANDLE other = read_elsewhere("r.out", FILE_SHARE_READ);
        ASSERT_NE(other, INVALID_HANDLE_VALUE);
        const ScopeExit close([other] { CloseHandle(other); });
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
