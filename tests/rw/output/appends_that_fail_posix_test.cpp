// Runs that append to a file and do not end well: the program killed under the run, and a file that cannot be cut
// back. A file-size limit stands in for a full disk; the system's truncation is made to fail where a test asks.
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "runtime/append_record.h"
#include "runtime/messages.h"
#include "runtime/scope_guard.h"
#include "rw/output/destinations.h"

namespace {
bool truncations_fail = false;
}  // namespace

// The program's every truncation comes here (the tests' link wraps it).
extern "C" int __real_ftruncate(int descriptor, off_t length);
extern "C" int __wrap_ftruncate(int descriptor, off_t length) {
    if (!truncations_fail) return __real_ftruncate(descriptor, length);
    errno = EIO;
    return -1;
}

namespace kov::test {
namespace {

class AppendsThatFail : public Destinations {
protected:
    AppendsThatFail() {
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &limit_);
    }
    ~AppendsThatFail() override { setrlimit(RLIMIT_FSIZE, &limit_); }

    // Opens a text output that appends to the file and puts `rows` rows into it.
    rw_output_rec* start(int rows, const char* output = "r.out") {
        rw_output_request request{.driver = "text", .output = output, .overwrite = -1, .append = 1};
        rw_layout_parse(request.layout, -1, -1, "100 x 1000", "0", "0", "0", "0");
        rw_output_rec* out = rw_output_open(nullptr, request);
        if (!out) return nullptr;
        engine.output = out;
        rw_output_enter_report(out, 1);
        for (int i = 0; i < rows; ++i) {
            rw_output_put_item(out, text_item(0, "row " + std::to_string(i) + " of the report, appended to the file"));
            rw_output_line(out, nullptr, 100);
        }
        return out;
    }
    static int finish(rw_output_rec* out) {
        rw_output_finish(out);
        rw_output_enter_report(out, 0);
        return rw_output_close(out);
    }
    int run(int rows, bool room = true, const char* output = "r.out") {
        const rlimit small{file_before.size() + 1024, limit_.rlim_max};
        if (!room) setrlimit(RLIMIT_FSIZE, &small);
        rw_output_rec* out = start(rows, output);
        const int result = out ? finish(out) : -1;
        setrlimit(RLIMIT_FSIZE, &limit_);
        return result;
    }

    // Last week's r.out; what three rows look like on their own.
    void given_last_weeks_file() {
        ASSERT_EQ(run(3, true, "alone.out"), 0) << last_error();
        three_rows = read_file("alone.out").value_or("<none>");
        std::filesystem::remove("alone.out");
        ScratchDirectory::write("r.out", file_before);
        std::filesystem::last_write_time("r.out", last_week);
    }

    // Longer than the room for a record before what an append adds: a run fits beside it where it does not fit in it.
    const std::string file_before = "last week's output\r\n" + std::string(1000, 'x') + "\r\n";
    const std::filesystem::file_time_type last_week =
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 7);
    std::string three_rows;

private:
    rlimit limit_{};
};

// A run killed outright in the middle of its append adds nothing to the file: what it wrote stands beside it, in its
// record's file with no record written. The next run on the file takes that away, and what it adds follows the old
// bytes; one that does not fit leaves them with their time, as if the killed run had never been.
TEST_F(AppendsThatFail, ARunKilledInTheMiddleOfAnAppendLeavesTheOldBytesForTheNextRun) {
    for (const bool room : {true, false}) {
        SCOPED_TRACE(room ? "the next run has room" : "the next run does not fit");
        ASSERT_NO_FATAL_FAILURE(given_last_weeks_file());
        const size_t files = read_directory(".")->size();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Enough rows that most of them have reached the file.
            start(400);
            raise(SIGKILL);
            _exit(1);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        EXPECT_EQ(read_file("r.out"), file_before) << "the killed run added nothing";
        EXPECT_EQ(std::filesystem::last_write_time("r.out"), last_week);
        EXPECT_GT(read_file("r.out.kovundo").value_or("").size(), 4096u) << "what it wrote stands beside it";
        EXPECT_EQ(read_directory(".")->size(), files + 1);

        rw_error_reset();
        const int result = run(room ? 3 : 200, room);
        EXPECT_EQ(read_directory(".")->size(), files) << "nothing is left beside it";
        if (room) {
            EXPECT_EQ(result, 0) << last_error();
            EXPECT_EQ(read_file("r.out"), file_before + three_rows);
        } else {
            EXPECT_NE(result, 0);
            EXPECT_EQ(read_file("r.out"), file_before);
            EXPECT_EQ(std::filesystem::last_write_time("r.out"), last_week);
        }
    }
}

// A failed append whose file cannot be cut back (what it wrote fitted beside the file, not in it) tells the user so,
// beside the failure of the run, and nothing says that the run succeeded. Its record stays, with what it wrote: the
// next run takes the rest away before it adds its own, and one that cannot either adds nothing.
TEST_F(AppendsThatFail, OneThatCannotBeCutBackSaysSoAndTheNextRunCutsItBack) {
    ASSERT_NO_FATAL_FAILURE(given_last_weeks_file());
    const size_t row_size = three_rows.size() / 3;
    const int fits_beside_only = static_cast<int>(1024 / row_size + 1);
    ASSERT_LE(record_room + fits_beside_only * row_size, file_before.size() + 1024);
    static std::vector<std::string> reports;
    static void (*show)(Report, std::string_view) = nullptr;
    reports.clear();
    show = rt_reporter;
    const ScopedValue<void (*)(Report, std::string_view)> listening(rt_reporter, [](Report how, std::string_view text) {
        reports.emplace_back(text);
        if (show) show(how, text);
    });
    rw_error_reset();
    truncations_fail = true;
    const int result = run(fits_beside_only, false);
    truncations_fail = false;
    EXPECT_EQ(result, 1);
    EXPECT_EQ(rw_error_lowest_class(), 1);
    EXPECT_THAT(last_error(), testing::HasSubstr("Error writing file."));
    const std::string file = std::filesystem::canonical("r.out").string();
    EXPECT_THAT(reports,
                testing::Contains(file + " could not be written, and what was added to it could not be taken away."));
    EXPECT_GT(read_file("r.out").value_or("").size(), file_before.size()) << "what it added is still there";
    EXPECT_TRUE(file_exists("r.out.kovundo"));
    const size_t files = read_directory(".")->size();

    // A run that cannot take it back either adds nothing: the run after would take what it added away with the rest.
    const std::optional<std::string> left = read_file("r.out");
    reports.clear();
    rw_error_reset();
    truncations_fail = true;
    EXPECT_NE(run(3), 0);
    truncations_fail = false;
    EXPECT_EQ(read_file("r.out"), left);
    EXPECT_THAT(reports,
                testing::Contains("What an output that never ended added to " + file + " could not be taken away."));

    reports.clear();
    rw_error_reset();
    EXPECT_EQ(run(3), 0) << last_error();
    EXPECT_EQ(read_file("r.out"), file_before + three_rows);
    EXPECT_FALSE(file_exists("r.out.kovundo"));
    EXPECT_EQ(read_directory(".")->size(), files - 1) << "its record goes, with what it wrote";
    EXPECT_THAT(reports, testing::IsEmpty());
}

}  // namespace
}  // namespace kov::test
