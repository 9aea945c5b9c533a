// Runs that append to a file and do not end well: the program killed under the run, also as it adds to the file beside
// another append under way, and a file that cannot be cut back or synced. A file-size limit stands in for a full disk,
// and kills a run as it adds; the system's truncation and sync are made to fail where a test asks.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "runtime/append_record.h"
#include "runtime/files.h"
#include "runtime/messages.h"
#include "runtime/scope_guard.h"
#include "rw/output/destinations.h"
#include "support/called_from.h"
#include "support/temporary_folder.h"

namespace {
bool truncations_fail = false;

// Where a test asks, the next sync of the file at `synced_path` fails, another program having added a line to it.
bool sync_fails_after_anothers_line = false;
std::string synced_path;
constexpr std::string_view anothers_line = "a line another program added\r\n";

// Where a test asks, a run stops as its record reaches the disk, before it adds: it tells the test so and waits for
// its word; then a file-size limit kills it once it has added half its part, to the file as it stands by then.
struct PauseAtRecord {
    int tell = -1;
    int hear = -1;
    std::string record;
    std::string file;
    off_t then_added = 0;
};
PauseAtRecord pause_at_record;

bool is_file(int descriptor, const std::string& path) {
    struct stat file {};
    struct stat named {};
    return fstat(descriptor, &file) == 0 && stat(path.c_str(), &named) == 0 && named.st_ino == file.st_ino;
}

void pause_after_record() {
    char word = 0;
    if (write(pause_at_record.tell, &word, 1) != 1 || read(pause_at_record.hear, &word, 1) != 1) _exit(3);
    struct stat file {};
    if (stat(pause_at_record.file.c_str(), &file) != 0) _exit(3);
    const rlimit limit{static_cast<rlim_t>(file.st_size + pause_at_record.then_added), RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
    pause_at_record = {};
}
}  // namespace

// The program's every truncation and sync comes here (the tests' link wraps them).
extern "C" int __real_ftruncate(int descriptor, off_t length);
extern "C" int __wrap_ftruncate(int descriptor, off_t length) {
    if (!truncations_fail) return __real_ftruncate(descriptor, length);
    errno = EIO;
    return -1;
}
extern "C" int __real_fdatasync(int descriptor);
extern "C" int __wrap_fdatasync(int descriptor) {
    if (pause_at_record.tell >= 0 && is_file(descriptor, pause_at_record.record)) {
        const int result = __real_fdatasync(descriptor);
        pause_after_record();
        return result;
    }
    struct stat file {};
    struct stat target {};
    if (!sync_fails_after_anothers_line || fstat(descriptor, &file) != 0 || stat(synced_path.c_str(), &target) != 0 ||
        target.st_ino != file.st_ino)
        return __real_fdatasync(descriptor);
    sync_fails_after_anothers_line = false;
    const int another = open(synced_path.c_str(), O_WRONLY | O_APPEND);
    if (another >= 0) {
        if (write(another, anothers_line.data(), anothers_line.size()) < 0) std::perror("another program's line");
        close(another);
    }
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

    // Runs `work` in a child process, a run of the program of its own: its wait status, or -1 where it could not run.
    static int in_a_run_of_its_own(const std::function<void()>& work) {
        const pid_t child = fork();
        if (child == 0) {
            work();
            _exit(0);
        }
        int status = 0;
        return child > 0 && waitpid(child, &status, 0) == child ? status : -1;
    }
    // A run killed outright in the middle of its append, with most of its rows in the file.
    void killed_in_the_middle(CalledFrom = {}) {
        const int killed = in_a_run_of_its_own([this] {
            start(400);
            raise(SIGKILL);
        });
        ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGKILL) << killed;
    }

    // What the program tells the user from here on, as well as showing it.
    void listen() {
        reports_told.clear();
        shown = rt_reporter;
        rt_reporter = [](Report how, std::string_view text) {
            reports_told.emplace_back(text);
            if (shown) shown(how, text);
        };
    }
    static inline std::vector<std::string> reports_told;
    static inline void (*shown)(Report, std::string_view) = nullptr;
    const ScopedValue<void (*)(Report, std::string_view)> reporter_{rt_reporter, rt_reporter};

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
        ASSERT_NO_FATAL_FAILURE(killed_in_the_middle());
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

// A run killed in the middle of an append that found every name for a record taken (by the user's files of those names,
// beside the file and in the temporary folder) leaves nothing either: what it wrote went into a file without a name.
TEST_F(AppendsThatFail, ARunKilledInTheMiddleOfAnAppendThatFoundNoRecordFreeLeavesNothing) {
    const TemporaryFolder temporary(absolute_path("temporary"));
    ASSERT_NO_FATAL_FAILURE(given_last_weeks_file());
    std::vector<std::string> users_files = append_record_paths(std::filesystem::canonical("r.out"));
    ASSERT_EQ(users_files.size(), 10u);
    // Those kept for an append as it adds.
    users_files.erase(users_files.begin() + 9);
    users_files.erase(users_files.begin() + 4);
    for (const std::string& name : users_files) ScratchDirectory::write(name, "my notes\n");
    const size_t files = read_directory(".")->size();
    const size_t temporary_files = read_directory("temporary")->size();
    ASSERT_NO_FATAL_FAILURE(killed_in_the_middle());
    EXPECT_EQ(read_file("r.out"), file_before);
    EXPECT_EQ(read_directory(".")->size(), files) << "nothing beside it";
    EXPECT_EQ(read_directory("temporary")->size(), temporary_files) << "nothing in the temporary folder";

    rw_error_reset();
    EXPECT_EQ(run(3), 0) << last_error();
    EXPECT_EQ(read_file("r.out"), file_before + three_rows);
    EXPECT_EQ(read_directory(".")->size(), files);
    for (const std::string& name : users_files) EXPECT_EQ(read_file(name), "my notes\n");
}

// A run killed as it adds, whose record is in the temporary folder (every name for one beside the file taken by the
// user's files), leaves it there whole, with its file's path. Once the user deletes the file, the first output of a
// later run, of any file, takes it away.
TEST_F(AppendsThatFail, ARecordInTheTemporaryFolderOfAFileDeletedSinceGoesWithALaterRunsFirstOutput) {
    constexpr int rows = 400;
    ASSERT_EQ(run(rows, true, "alone.out"), 0) << last_error();
    const size_t added = read_file("alone.out").value_or("").size();
    std::filesystem::remove("alone.out");
    ASSERT_NO_FATAL_FAILURE(given_last_weeks_file());
    const std::vector<std::string> users_files{"r.out.kovundo", "r.out.kovundo2", "r.out.kovundo3", "r.out.kovundo4"};
    for (const std::string& name : users_files) ScratchDirectory::write(name, "my notes\n");
    // Only now, so that each run below is the first of its own to output with it.
    const TemporaryFolder temporary(absolute_path("temporary"));
    const auto records = [] {
        std::vector<std::string> names;
        for (const DirectoryEntry& entry : read_directory("temporary").value_or(std::vector<DirectoryEntry>()))
            if (entry.name.starts_with("kovappend-")) names.push_back(entry.name);
        return names;
    };
    const int killed = in_a_run_of_its_own([&] {
        // Killed by the limit short of the end of what it adds, beyond all it wrote beside the file.
        const rlimit short_of_the_end{file_before.size() + added - 100, RLIM_INFINITY};
        std::signal(SIGXFSZ, SIG_DFL);
        setrlimit(RLIMIT_FSIZE, &short_of_the_end);
        run(rows);
    });
    ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGXFSZ) << killed;
    ASSERT_EQ(records().size(), 1u);
    const std::string record = absolute_path("temporary/" + records().front());
    const std::string noted = std::string(1, '\0') + "path " + std::filesystem::canonical("r.out").string() + "\n";
    EXPECT_NE(read_file(record).value_or("").find(noted), std::string::npos) << "its file's path follows the record";

    std::filesystem::remove("r.out");
    const int later = in_a_run_of_its_own([&] {
        if (run(3, true, "other.out") != 0) _exit(1);
    });
    EXPECT_TRUE(WIFEXITED(later) && WEXITSTATUS(later) == 0) << later;
    EXPECT_THAT(records(), testing::IsEmpty());
    for (const std::string& name : users_files) EXPECT_EQ(read_file(name), "my notes\n");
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

// A run killed as it adds what it wrote to the file, beside another append under way that holds the record's name,
// where every name for a record beside the file is taken (files of the user's of those names), or beside so many
// appends under way that they hold every name beside the file and in the temporary folder, has a record of its own all
// the same: the next run takes the part it added back before it adds its own, and nothing it wrote stays, beside the
// file or in the temporary folder. The appends under way add their own after, whole; the user's files stay.
TEST_F(AppendsThatFail, ARunKilledAsItAddsBesideOtherRecordsIsTakenBackByTheNextRun) {
    const TemporaryFolder temporary(absolute_path("temporary"));
    const std::string under_way_line = "the line of an append under way\r\n";
    const std::vector<std::string> users_files{"r.out.kovundo", "r.out.kovundo2", "r.out.kovundo3", "r.out.kovundo4"};
    // What the run adds, much more than the room for its record before it where it writes it, and what of it does not
    // reach the file before the run is killed.
    constexpr int rows = 400;
    ASSERT_EQ(run(rows, true, "alone.out"), 0) << last_error();
    const size_t added = read_file("alone.out").value_or("").size();
    std::filesystem::remove("alone.out");
    constexpr size_t not_reached = 255;
    ASSERT_GT(added, record_room + not_reached);
    struct Case {
        const char* name;
        size_t under_way;
        bool users_files;
        size_t records_beside;  // that the appends under way hold
        size_t records_in_temporary;
    };
    for (const Case& c :
         {Case{"beside an append under way", 1, false, 1, 0}, Case{"beside the user's files", 0, true, 0, 0},
          Case{"beside eight appends under way", 8, false, 4, 4}}) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(given_last_weeks_file());
        std::vector<std::unique_ptr<FileReplacement>> under_way;
        while (under_way.size() < c.under_way) {
            under_way.push_back(std::make_unique<FileReplacement>("r.out", ReplacementMode::append));
            ASSERT_TRUE(under_way.back()->get());
            std::fputs(under_way_line.c_str(), under_way.back()->get());
            ASSERT_EQ(std::fflush(under_way.back()->get()), 0);
        }
        if (c.users_files)
            for (const std::string& name : users_files) ScratchDirectory::write(name, "my notes\n");
        const size_t files = read_directory(".")->size();
        const size_t temporary_files = read_directory("temporary")->size();
        const int killed = in_a_run_of_its_own([&] {
            // Killed by the limit short of the end of what it adds, beyond all it wrote beside the file.
            const rlimit short_of_the_end{file_before.size() + added - not_reached, RLIM_INFINITY};
            std::signal(SIGXFSZ, SIG_DFL);
            setrlimit(RLIMIT_FSIZE, &short_of_the_end);
            run(rows);
        });
        ASSERT_TRUE(WIFSIGNALED(killed) && WTERMSIG(killed) == SIGXFSZ) << killed;
        ASSERT_EQ(read_file("r.out").value_or("").size(), file_before.size() + added - not_reached)
            << "all it added but the end";

        rw_error_reset();
        EXPECT_EQ(run(3), 0) << last_error();
        std::string expected = file_before + three_rows;
        EXPECT_EQ(read_file("r.out"), expected);
        for (const std::unique_ptr<FileReplacement>& append : under_way) {
            EXPECT_TRUE(append->commit());
            expected += under_way_line;
        }
        under_way.clear();
        EXPECT_EQ(read_file("r.out"), expected);
        EXPECT_EQ(read_directory(".")->size(), files - c.records_beside) << "nothing beside it";
        EXPECT_EQ(read_directory("temporary")->size(), temporary_files - c.records_in_temporary)
            << "nothing in the temporary folder";
        for (const std::string& name : users_files) {
            if (!c.users_files) continue;
            EXPECT_EQ(read_file(name), "my notes\n");
            std::filesystem::remove(name);
        }
    }
}

// A run whose file cannot be synced once it has added its own, another program having added a line after it, cannot
// take its part away without the other's: it says so, and both stay whole. The run fails, and leaves nothing beside
// the file.
TEST_F(AppendsThatFail, OneThatFailsAfterAnotherProgramAddedALineSaysBothStay) {
    ASSERT_NO_FATAL_FAILURE(given_last_weeks_file());
    const size_t files = read_directory(".")->size();
    listen();
    rw_error_reset();
    synced_path = std::filesystem::absolute("r.out").string();
    sync_fails_after_anothers_line = true;
    EXPECT_NE(run(3), 0);
    sync_fails_after_anothers_line = false;
    EXPECT_EQ(read_file("r.out"), file_before + three_rows + std::string(anothers_line));
    EXPECT_THAT(reports_told, testing::Contains(std::filesystem::canonical("r.out").string() +
                                                " could not be written, and what was added to it could not be told "
                                                "from what another program added after it: both stay."));
    EXPECT_EQ(read_directory(".")->size(), files) << "nothing beside it";
}

// Whether the process waits for a lock on a file, as the system's table of locks shows it.
bool waits_for_a_lock(pid_t process) {
    std::ifstream locks("/proc/locks");
    const std::string held_by = " " + std::to_string(process) + " ";
    for (std::string line; std::getline(locks, line);)
        if (line.find("-> FLOCK") != std::string::npos && line.find(held_by) != std::string::npos) return true;
    return false;
}

// Two runs that add the same report to the file at once, the first killed as it adds: the second adds after what the
// first recorded, not at the same length, so the first's part is taken back and the report stands in the file once,
// whole, as if the killed run had never been. Before, both recorded the old length, and the killed run's part stayed
// after the other's whole report, unseen: that report looked whole at the length both recorded.
TEST_F(AppendsThatFail, TwoRunsAddingAtOnceOneKilledLeaveTheOthersReportOnce) {
    constexpr int rows = 200;
    ASSERT_EQ(run(rows, true, "alone.out"), 0) << last_error();
    const std::string report = read_file("alone.out").value_or("");
    std::filesystem::remove("alone.out");
    ASSERT_NO_FATAL_FAILURE(given_last_weeks_file());
    const size_t files = read_directory(".")->size();
    int tell[2];
    int hear[2];
    ASSERT_EQ(pipe(tell), 0);
    ASSERT_EQ(pipe(hear), 0);
    const pid_t killed = fork();
    ASSERT_GE(killed, 0);
    if (killed == 0) {
        pause_at_record = {tell[1], hear[0], std::filesystem::absolute("r.out.kovundo").string(),
                           std::filesystem::absolute("r.out").string(), static_cast<off_t>(report.size() / 2)};
        std::signal(SIGXFSZ, SIG_DFL);
        run(rows);
        _exit(1);
    }
    char word = 0;
    ASSERT_EQ(read(tell[0], &word, 1), 1) << "the first has recorded the length";
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) _exit(run(rows) == 0 ? 0 : 2);
    // The other adds all its report meanwhile, or waits for the first.
    int status = 0;
    bool other_ended = false;
    while (!(other_ended = waitpid(other, &status, WNOHANG) == other) && !waits_for_a_lock(other))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_EQ(write(hear[1], &word, 1), 1);
    int killed_status = 0;
    ASSERT_EQ(waitpid(killed, &killed_status, 0), killed);
    EXPECT_TRUE(WIFSIGNALED(killed_status) && WTERMSIG(killed_status) == SIGXFSZ) << killed_status;
    if (!other_ended) {
        ASSERT_EQ(waitpid(other, &status, 0), other);
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (const int end : {tell[0], tell[1], hear[0], hear[1]}) close(end);

    // Compared whole, told by their sizes: the report is long.
    const auto holds = [](const std::string& contents) {
        const std::string now = read_file("r.out").value_or("");
        EXPECT_TRUE(now == contents) << "r.out holds " << now.size() << " bytes, not " << contents.size();
    };
    holds(file_before + report);
    EXPECT_EQ(read_directory(".")->size(), files) << "nothing beside it";
    rw_error_reset();
    EXPECT_EQ(run(3), 0) << last_error();
    holds(file_before + report + three_rows);
}

}  // namespace
}  // namespace kov::test
