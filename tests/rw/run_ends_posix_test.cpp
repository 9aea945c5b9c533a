// The ends of a report run that the host lets a test watch: the threads and files a run leaves behind when memory runs
// out midway, and the program ending under a run.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <kov/keys.h>
#include <kov/ldb.h>
#include <kov/messages.h>
#include <kov/screens.h>

#include "kpl/functions/rows.h"
#include "kpl/trace/trace_hook.h"
#include "objects/report_hook.h"
#include "runtime/display_hook.h"
#include "runtime/files.h"
#include "runtime/group_commit.h"
#include "runtime/scope_guard.h"
#include "rw/drivers/driver.h"
#include "rw/drivers/pdf_driver.h"
#include "rw/engine/handles.h"
#include "rw/gui_hooks.h"
#include "rw/metafile/metafile_reader.h"
#include "rw/output/device.h"
#include "rw/report_fixture.h"
#include "rw/report_tables.h"
#include "rw/run/run.h"
#include "rw/viewer/print_settings.h"
#include "rw/viewer/viewer.h"
#include "rw/viewer/viewer_functions.h"
#include "rw/viewer/viewer_seam.h"
#include "screen/messages/status_line.h"
#include "support/allocation/failing_allocator.h"
#include "support/paths.h"
#include "support/temporary_folder.h"

namespace kov::test {
namespace {

// Where a test lets allocations fail: from the count-th time a run passes one mark until it passes another.
enum class Mark { device_open, screen_open, subreport_print, report_load, report_runs, report_unload, node_end };
struct FailureWindow {
    Mark from;
    int count;
    Mark until;
};
FailureWindow failure_window{};
long window_allocation = 0;
bool window_armed = false;
bool window_failed = false;
DisplayHook display_outside_window = nullptr;

void mark(Mark passed);

// The display's notice as a screen opens. It is heard only while a window is open: outside, the display has no hook,
// since with one the viewer would take the character display for a window system.
int screen_notices(unsigned code, int, void*) {
    if (code == PX_EV_SUPPRESS_NEXT.code) mark(Mark::screen_open);
    return 0;
}

void close_window() {
    window_failed = stop_failing_allocations() || window_failed;
    if (window_armed) display_hook = display_outside_window;
    window_armed = false;
}

// The run passes a mark: the window opens or closes there.
void mark(Mark passed) {
    if (!window_armed && passed == failure_window.from && failure_window.count > 0 && --failure_window.count == 0) {
        display_outside_window = std::exchange(display_hook, screen_notices);
        fail_allocation(window_allocation);
        window_armed = true;
    } else if (window_armed && passed == failure_window.until) {
        close_window();
    }
}
// The nth allocation in the window fails.
void arm_window(FailureWindow window, long nth) {
    failure_window = window;
    window_allocation = nth;
    window_armed = window_failed = false;
}
// True when an allocation failed in the window.
bool disarm_window() {
    close_window();
    return std::exchange(window_failed, false);
}

// One customer to a line, two lines to a page; the row of `row` runs `kpl` after it prints.
std::string names_running(const std::string& row, const std::string& kpl) {
    return "kpl = '''\nproc at_row\n    if cname == \"" + row + "\"\n    {\n        " + kpl +
           "\n    }\n    return 0\n'''\n" + cname_field +
           row_area_report(
               "query = \"select cname from customers order by cname\"\nprint = [{area = \"row\"}, {call = "
               "\"at_row()\"}]\n",
               "names");
}
constexpr const char* small_pages = " lines=2 topmargin=0 bottommargin=0";

int entries(const char* folder) {
    int count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder)) ++count;
    return count;
}
int threads() { return entries("/proc/self/task"); }
int open_files() { return entries("/proc/self/fd"); }

class RunEnds : public ReportTest {
protected:
    // Runs `run` with its first, second, ... allocation failing, until a run meets no failure: that one must answer 0,
    // after memory ran out at least once. `ended` judges each run that memory stopped; one it refuses ends the sweep.
    // `failed` is what the test's hooks set once the failing allocation has come.
    static void fail_each_allocation(bool& failed, const std::function<int(long)>& run,
                                     const std::function<bool(long, int)>& ended) {
        for (long allocation = 1;; ++allocation) {
            failed = false;
            const int result = run(allocation);
            failed = stop_failing_allocations() || failed;
            if (!failed) {
                EXPECT_EQ(result, 0) << sm_rw_error_message();
                EXPECT_GT(allocation, 1) << "memory ran out";
                return;
            }
            if (!ended(allocation, result)) return;
        }
    }

    RunEnds() { make_customers(); }
    ~RunEnds() override {
        while (current_screen && sm_close_screen() == 0) {
        }
    }

    const TemporaryFolder temporary{directory.path() + "/tmp"};
};

// The viewer runs out of memory as the second page ends: the live file's commits end with the run, which closes every
// handle of the file, and the file goes with the failed run's viewer. The one thread that commits the program's live
// files may have started with this run, and stays.
TEST_F(RunEnds, ALiveRunThatRunsOutOfMemoryClosesItsFile) {
    define_report("names", names_running("Nobody", ""));
    static rw_viewer_progress_fn follow = nullptr;
    static int pages = 0;
    follow = rw_viewer_progress;
    pages = 0;
    const ScopedValue failing(rw_viewer_progress, [](ViewerStage stage, std::string_view file, int64_t written) {
        if (stage == ViewerStage::page_complete && ++pages == 2) throw std::bad_alloc();
        return follow(stage, file, written);
    });
    const int threads_before = threads();
    const int files_before = open_files();
    const int windows = sm_wcount();
    EXPECT_EQ(sm_rw_runreport((std::string("names view") + small_pages).c_str()), -1);
    EXPECT_THAT(sm_rw_error_message() ? sm_rw_error_message() : "", testing::HasSubstr("Insufficient memory"));
    EXPECT_LE(threads(), threads_before + 1);
    EXPECT_EQ(open_files(), files_before) << "a handle of the live file is still open";
    EXPECT_EQ(sm_wcount(), windows) << "the failed run's viewer has closed";
    EXPECT_THAT(temporary.files(), testing::IsEmpty());
}

// Memory runs out at each allocation in turn as the report writer hears that the report's KPL jumped to a form, which
// closed the screen that the run works on: the run holds the screen all the same, so that the close does not free it
// under the run, and the run ends.
TEST_F(RunEnds, MemoryRunningOutAsTheCloseOfARunsScreenIsHeardLeavesTheScreenToTheRun) {
    define_screen("elsewhere", R"(field = [{name = "where", line = 0, column = 0, length = 5}])");
    define_report("jumping", names_running("Bernd", "call sm_jform(\"elsewhere\")"));
    static ReportHook heard = nullptr;
    static long failing = 0;
    static bool failed = false;
    static int held = 0;  // by the run, of the screens whose close it heard
    heard = rw_event_hook;
    const ScopedValue watching(
        rw_event_hook, +[](ReportEvent event, int value, void* data) {
            if (event != ReportEvent::screen_closed) return heard(event, value, data);
            fail_allocation(failing);
            const int answer = heard(event, value, data);
            failed = stop_failing_allocations() > 0 || failed;
            held += answer;
            return answer;
        });
    for (failing = 1;; ++failing) {
        SCOPED_TRACE(failing);
        held = 0;
        failed = false;
        const int windows = sm_wcount();
        sm_rw_runreport((std::string("jumping driver=text overwrite output=") + directory.path() + "/out.txt").c_str());
        EXPECT_EQ(held, 1) << "the screen was freed under the run";
        ASSERT_TRUE(current_screen);
        EXPECT_EQ(current_screen->name, "elsewhere");
        sm_close_screen();
        EXPECT_EQ(sm_wcount(), windows);
        if (!failed) break;
    }
}

// Memory runs out at each allocation in turn as the commits of live files start: of the first, which may start the
// committing thread, and of those that join it while the others are open. That start fails, and nothing is held that
// keeps the next from starting.
TEST_F(RunEnds, ALiveFileWhoseCommitsRunOutOfMemoryAsTheyStartIsNotCommitted) {
    std::vector<File> files;
    std::vector<std::unique_ptr<GroupCommit>> commits;
    for (int open = 0; open < 5; ++open) {
        SCOPED_TRACE(open);
        files.push_back(rt_fopen(directory.path() + "/live" + std::to_string(open), OpenMode::create_update));
        ASSERT_TRUE(files.back());
        for (long allocation = 1;; ++allocation) {
            fail_allocation(allocation);
            std::unique_ptr<GroupCommit> commit;
            try {
                commit = GroupCommit::start(files.back().get());
            } catch (const std::bad_alloc&) {
            }
            if (!stop_failing_allocations()) {
                ASSERT_NE(commit, nullptr);
                commits.push_back(std::move(commit));
                break;
            }
            EXPECT_EQ(commit, nullptr) << "allocation " << allocation;
        }
    }
    for (const std::unique_ptr<GroupCommit>& commit : commits) EXPECT_TRUE(commit->finish());
}

// A driver that runs out of memory as its device opens: the run fails, and the device it never got is not one of the
// devices that the report writer's end lets go.
TEST_F(RunEnds, AnOutputThatRunsOutOfMemoryAsItOpensIsNoOpenDevice) {
    rw_driver_register("exhausted", [](rw_device_rec*, int operation, void*) -> int {
        if (static_cast<DriverOp>(operation) == DriverOp::open) throw std::bad_alloc();
        return 0;
    });
    define_report("names", names_running("Nobody", ""));
    EXPECT_EQ(sm_rw_runreport(("names driver=exhausted output=" + directory.path() + "/out.txt").c_str()), -1);
    rw_device_end_all();
}

// Memory that runs out around a run's steps (as its report screen or a file it includes loads, as its output opens or
// closes) fails the run as it does inside them: the run tells it and ends, its errors cleared, its windows closed and
// the delay cursor as before, so that a document shown next opens the viewer.
TEST_F(RunEnds, MemoryRunningOutAroundARunsStepsEndsTheRun) {
    define_report("names", names_running("Nobody", ""));
    define_report("including", "include = [\"names\"]\n" + area_once_report("own", 0, "including"));
    const std::string stored = directory.path() + "/stored.rwm";
    ASSERT_EQ(sm_rw_runreport(("names driver=rwmetafile overwrite output=" + stored + small_pages).c_str()), 0);
    const std::string calling = "instance = true\nprint = [{area = \"own\"}, {subreport = \"names!names\"}]\n";
    define_report("calling",
                  "[[box]]\ntype = \"area\"\nname = \"own\"\nline = 0\n" + report_tables("calling", calling));
    static DriverOp failing_op;
    static int open_devices = 0;
    rw_driver_register("exhausted", [](rw_device_rec*, int operation, void*) -> int {
        if (static_cast<DriverOp>(operation) == DriverOp::close) --open_devices;
        if (static_cast<DriverOp>(operation) == failing_op) throw std::bad_alloc();
        if (static_cast<DriverOp>(operation) == DriverOp::open) ++open_devices;
        return 0;
    });
    // The report writer tells the window system before it opens a screen and once it is open: the nth time, memory
    // runs out.
    static int screens_to_fail = 0;
    static int failing_notice = 0;
    const auto opening_fails = [](unsigned code, int argument, void*) {
        if (code == PX_EV_SUPPRESS_NEXT.code && argument == failing_notice && --screens_to_fail == 0) {
            display_hook = nullptr;
            throw std::bad_alloc();
        }
        return 0;
    };
    const std::string text = " driver=text overwrite output=" + directory.path() + "/out.txt";
    const std::string exhausted = "names driver=exhausted overwrite output=" + directory.path() + "/out.txt";
    struct Case {
        const char* where;
        std::string invocation;
        int failing_screen;  // 0 for none
        DriverOp failing_op;
        int failing_notice = 0;  // 1: once the screen is open
    };
    const Case cases[] = {
        {"the report screen", "names" + text, 1, DriverOp{}},
        {"the report screen, once open", "names" + text, 1, DriverOp{}, 1},
        {"an included file", "including" + text, 2, DriverOp{}},
        {"an included file, once open", "including" + text, 2, DriverOp{}, 1},
        {"the output's open", exhausted, 0, DriverOp::open},
        {"the output's close", exhausted, 0, DriverOp::close},
        {"a subreport's report screen", "calling driver=exhausted overwrite output=" + directory.path() + "/out.txt", 2,
         DriverOp{}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        const int windows = sm_wcount();
        const int cursor = sm_delay_cursor(delay_cursor_query);
        screens_to_fail = c.failing_screen;
        failing_notice = c.failing_notice;
        failing_op = c.failing_op;
        const ScopedValue failing(display_hook, c.failing_screen ? +opening_fails : display_hook);
        open_devices = 0;
        EXPECT_EQ(sm_rw_runreport(c.invocation.c_str()), -1);
        EXPECT_THAT(sm_rw_error_message() ? sm_rw_error_message() : "", testing::HasSubstr("Insufficient memory"));
        EXPECT_EQ(open_devices, 0) << "every device the run opened has closed";
        EXPECT_EQ(rw_error_lowest_class(), 0);
        EXPECT_EQ(rw_runs_in_progress(), 0);
        EXPECT_EQ(sm_delay_cursor(delay_cursor_query), cursor);
        EXPECT_EQ(sm_wcount(), windows);
        rw_error_raise(rw_error(ErrorContext::general, RwMessage::write_error));
        EXPECT_THAT(sm_rw_error_message(), testing::Not(testing::HasSubstr("Report File:"))) << "no run's file";
        rw_error_reset();
        ASSERT_EQ(sm_rw_play_metafile((stored + " view").c_str()), 0);
        ASSERT_TRUE(current_screen);
        EXPECT_EQ(current_screen->name, rw_viewer_screen);
        EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    }
}

// Memory runs out at each allocation in turn from the moment a run's report screen is open until its report starts
// (the rest of the screen's load, its record among the run's screens, its web data, a command run's options), and
// from the moment the report has ended until its screen closes (an appending run hands on its position and
// structure). The run fails as at any of its steps, with its report screens closed, its errors cleared and nothing
// left in progress.
TEST_F(RunEnds, MemoryRunningOutAsARunIsSetUpOrEndsClosesItsReportScreen) {
    define_report("names", names_running("Nobody", ""));
    const std::string calling = "instance = true\nprint = [{area = \"own\"}, {subreport = \"names!names\"}]\n";
    define_report("calling",
                  "[[box]]\ntype = \"area\"\nname = \"own\"\nline = 0\n" + report_tables("calling", calling));
    // The nth allocation fails from the open of the `screen`th report screen until the report of that screen
    // starts, or from the end of the root's report until its screen closes.
    static int screens_to_open = 0;
    static int reports_to_start = 0;
    static bool at_the_end = false;
    static long failing_allocation = 0;
    static bool failed = false;
    const ScopedValue arming(
        display_hook, +[](unsigned code, int argument, void*) {
            if (!at_the_end && code == PX_EV_SUPPRESS_NEXT.code && argument == 1 && --screens_to_open == 0)
                fail_allocation(failing_allocation);
            return 0;
        });
    // The run's last step, closing its report screen, begins with the first event of another kind (the store of the
    // screen's fields): a screen closes even when its exit processing runs out.
    const ScopedValue disarming(
        trace_hook, +[](int event_class, int sub_event, const void*, int) {
            const bool report = event_class == static_cast<int>(TraceClass::report);
            if (!at_the_end && report && sub_event == static_cast<int>(ReportTrace::load) && --reports_to_start == 0)
                failed = stop_failing_allocations();
            if (at_the_end && report && sub_event == static_cast<int>(ReportTrace::unload))
                fail_allocation(failing_allocation);
            if (at_the_end && !report) failed = stop_failing_allocations() || failed;
            return 0;
        });
    // A command run takes its options from RWOPTIONS, and its output from its second word.
    setenv("RWOPTIONS", "driver=text overwrite", 1);
    const ScopeExit no_options([] { unsetenv("RWOPTIONS"); });
    const std::string output = directory.path() + "/out.txt";
    const std::string text = " driver=text overwrite output=" + output;
    struct Case {
        const char* what;
        RunMode mode;
        std::string invocation;
        int screen;  // counted from the root's; 0 once the report has ended
    };
    const Case cases[] = {
        {"a run", RunMode::runreport, "names" + text, 1},
        {"a command run", RunMode::command, "names " + output, 1},
        {"a subreport", RunMode::runreport, "calling" + text, 2},
        {"an appending run as it ends", RunMode::runreport, "names append driver=text output=" + output, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int windows = sm_wcount();
        fail_each_allocation(
            failed,
            [&](long allocation) {
                screens_to_open = reports_to_start = c.screen;
                at_the_end = c.screen == 0;
                failing_allocation = allocation;
                return rw_run_text(c.mode, c.invocation, false);
            },
            [&](long allocation, int result) {
                const std::string message = sm_rw_error_message() ? sm_rw_error_message() : "";
                const bool ended = result == -1 && message.find("Insufficient memory") != std::string::npos &&
                                   sm_wcount() == windows && rw_error_lowest_class() == 0 && rw_runs_in_progress() == 0;
                EXPECT_TRUE(ended) << "allocation " << allocation << ": " << result << " " << message << ", "
                                   << sm_wcount() - windows << " windows left";
                return ended;
            });
    }
}

// Memory runs out at each allocation in turn while the screen manager opens a run's report screen: as it covers the
// screen beneath, reads the screen and runs its entry. The run, a subreport or a run nested in another's KPL fails:
// the screen is neither open nor left on the stack, and the nested run answers its caller -1.
TEST_F(RunEnds, MemoryRunningOutWhileAReportScreenOpensFailsTheRun) {
    define_report("names", names_running("Nobody", ""));
    const std::string calling = "instance = true\nprint = [{area = \"own\"}, {subreport = \"names!names\"}]\n";
    define_report("calling",
                  "[[box]]\ntype = \"area\"\nname = \"own\"\nline = 0\n" + report_tables("calling", calling));
    const std::string text = " driver=text overwrite output=" + directory.path() + "/out.txt";
    define_report("nesting", names_running("Bernd", "call note(sm_rw_runreport(\"names" + text + "\"))"));
    // The nth allocation fails from the report writer's notice before the `screen`th report screen opens until its
    // notice once that screen is open.
    static int screens_to_open = 0;
    static long failing_allocation = 0;
    static bool failed = false;
    const ScopedValue arming(
        display_hook, +[](unsigned code, int argument, void*) {
            if (code != PX_EV_SUPPRESS_NEXT.code) return 0;
            if (argument == 0 && --screens_to_open == 0) fail_allocation(failing_allocation);
            if (argument == 1 && screens_to_open == 0) failed = stop_failing_allocations() || failed;
            return 0;
        });
    struct Case {
        const char* what;
        std::string invocation;
        int screen;  // counted from the root's
        int failed_result;
        const char* failed_notes;
    };
    const Case cases[] = {
        {"a run", "names" + text, 1, -1, ""},
        {"a subreport", "calling" + text, 2, -1, ""},
        {"a nested run", "nesting" + text, 2, 0, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int windows = sm_wcount();
        fail_each_allocation(
            failed,
            [&](long allocation) {
                screens_to_open = c.screen;
                failing_allocation = allocation;
                notes.clear();
                return rw_run_text(RunMode::runreport, c.invocation, false);
            },
            [&](long allocation, int result) {
                const std::string message = sm_rw_error_message() ? sm_rw_error_message() : "";
                const bool told = result == 0 || message.find("Insufficient memory") != std::string::npos;
                const bool ended = result == c.failed_result && notes == c.failed_notes && told &&
                                   sm_wcount() == windows && rw_error_lowest_class() == 0 && rw_runs_in_progress() == 0;
                EXPECT_TRUE(ended) << "allocation " << allocation << ": " << result << " " << notes << " " << message
                                   << ", " << sm_wcount() - windows << " windows left";
                return ended;
            });
    }
}

// Memory runs out at each allocation in turn where a run has opened something that only its own end closes: from
// the open of a printed run's device until its report screen opens (its print job recorded, its output set up on the
// device), inside another printed run or a viewed one, and of a viewed run that prints as well or a run printed to a
// file, from a subreport's print until its screen opens (its output opened on its caller's, its file named in the
// error's context), from the start of its report until it runs (the caller's groups copied) and from its end until
// the caller's (the caller's file named again). The run fails as at any of its steps: every device it opened closes
// and every run it made is freed. A printed run inside another leaves no job or print file behind, so that the outer
// run's job is spooled and its file goes.
TEST_F(RunEnds, MemoryRunningOutWhileAnOutputOrASubreportIsSetUpLeavesNothingOpen) {
    define_report("names", names_running("Nobody", ""));
    define_report("printing", names_running("Bernd", "call note(sm_rw_runreport(\"names print\"))"));
    // Files whose names are too long to be kept without memory of their own.
    define_report("names_of_the_customers", names_running("Nobody", ""));
    const std::string calling_report =
        "query = \"select cname from customers where cname = 'Anna'\"\n"
        "print = [{area = \"row\"}, {name = \"sub\", subreport = \"names_of_the_customers!names\", "
        "report_use_caller_groups = true}]\n"
        "[[report.format.detail.group]]\nname = \"byname\"\nbreak_on = \"cname\"\n";
    define_report("calling_for_the_names", cname_field + row_area_report(calling_report, "calling"));
    const std::string calling = "calling_for_the_names driver=text overwrite output=" + directory.path() + "/out.txt";
    // The text and metafile drivers, counting their open devices and telling of each open.
    static int devices_open = 0;
    static rw_driver_entry text_driver = nullptr;
    static rw_driver_entry metafile_driver = nullptr;
    text_driver = rw_driver_find("text");
    metafile_driver = rw_driver_find("rwmetafile");
    const auto counted = [](rw_driver_entry driver, rw_device_rec* device, int operation, void* argument) {
        const int result = driver(device, operation, argument);
        // A device that closes before the screen opened ends that set-up.
        if (static_cast<DriverOp>(operation) == DriverOp::close && failure_window.until == Mark::screen_open)
            close_window();
        if (static_cast<DriverOp>(operation) == DriverOp::close) --devices_open;
        if (static_cast<DriverOp>(operation) == DriverOp::open && result == 0) {
            ++devices_open;
            mark(Mark::device_open);
        }
        return result;
    };
    static decltype(counted) count = counted;
    rw_driver_register("text", [](rw_device_rec* device, int operation, void* argument) {
        return count(text_driver, device, operation, argument);
    });
    rw_driver_register("rwmetafile", [](rw_device_rec* device, int operation, void* argument) {
        return count(metafile_driver, device, operation, argument);
    });
    const ScopeExit own_drivers([] {
        rw_driver_register("text", text_driver);
        rw_driver_register("rwmetafile", metafile_driver);
    });
    const ScopedValue nodes(
        trace_hook, +[](int event_class, int sub_event, const void* data, int) {
            if (event_class != static_cast<int>(TraceClass::report)) return 0;
            if (sub_event == static_cast<int>(ReportTrace::load)) mark(Mark::report_load);
            if (sub_event == static_cast<int>(ReportTrace::unload)) mark(Mark::report_unload);
            if (sub_event == static_cast<int>(ReportTrace::object_end)) mark(Mark::node_end);
            if (sub_event != static_cast<int>(ReportTrace::object_begin)) return 0;
            const std::string_view name = static_cast<const char*>(data);
            if (name == "sub") mark(Mark::subreport_print);
            if (name == "names") mark(Mark::report_runs);
            return 0;
        });
    rw_print_settings.driver = rw_plain_text_printer;
    rw_print_settings.spool_command = "lpr";
    rw_print_settings.pipe_output = 0;
    const ScopeExit forget_printing([] { rw_print_settings = {}; });
    struct Case {
        const char* what;
        std::string invocation;
        FailureWindow window;
        int failed_result;  // of the run, when memory ran out inside it
        const char* failed_notes;
    };
    const std::string print_file = directory.path() + "/printed.txt";
    const Case cases[] = {
        {"a printed run inside another", std::string("printing print") + small_pages,
         FailureWindow{Mark::device_open, 2, Mark::screen_open}, 0, "-1"},
        {"a printed run inside a viewed one", std::string("printing view") + small_pages,
         FailureWindow{Mark::device_open, 2, Mark::screen_open}, 0, "-1"},
        {"a viewed run that prints as well", std::string("names view print") + small_pages,
         FailureWindow{Mark::device_open, 1, Mark::screen_open}, -1, ""},
        {"a run printed to a file", std::string("names printtofile") + small_pages,
         FailureWindow{Mark::device_open, 1, Mark::screen_open}, -1, ""},
        {"a subreport's output", calling, FailureWindow{Mark::subreport_print, 1, Mark::screen_open}, -1, ""},
        {"a subreport taking its caller's groups", calling, FailureWindow{Mark::report_load, 2, Mark::report_runs}, -1,
         ""},
        {"a subreport's end", calling, FailureWindow{Mark::report_unload, 1, Mark::node_end}, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int windows = sm_wcount();
        for (long allocation = 1;; ++allocation) {
            arm_window(c.window, allocation);
            notes.clear();
            messages.clear();
            devices_open = 0;
            // The output file screen of a print to a file asks for the file.
            if (c.invocation.find("printtofile") != std::string::npos) {
                std::filesystem::remove(print_file);
                terminal.type(print_file).press(XMIT);
            }
            const int result = rw_run_text(RunMode::runreport, c.invocation, false);
            const bool failed = disarm_window();
            // The user closes the viewer of a viewed run that did not fail.
            rw_viewer_close();
            if (!failed) {
                EXPECT_EQ(result, 0) << sm_rw_error_message();
                EXPECT_GT(allocation, 1) << "memory ran out";
                break;
            }
            // Memory running out in the database manager is told in its own words.
            const bool told = std::ranges::any_of(messages, [](const std::string& message) {
                return message.find("Insufficient memory") != std::string::npos ||
                       message.find("not enough memory") != std::string::npos;
            });
            const bool ended = result == c.failed_result && notes == c.failed_notes && told && devices_open == 0 &&
                               rw_handle_slots(HandleType::run) == 0 && sm_wcount() == windows &&
                               rw_error_lowest_class() == 0 && rw_runs_in_progress() == 0 && temporary.files().empty();
            EXPECT_TRUE(ended) << "allocation " << allocation << ": " << result << " " << notes << (told ? " told" : "")
                               << ", " << devices_open << " devices, " << rw_handle_slots(HandleType::run) << " runs, "
                               << sm_wcount() - windows << " windows, " << temporary.files().size() << " files";
            if (!ended) break;
        }
    }
}

// A viewed run over the open viewer ends and leaves the viewer on top, which then covers the form below as a
// selection would, storing its fields in the local data blocks. Memory runs out at each allocation in turn from the
// run's end: the viewer stays on top for the user, who is told once, and closes as any other.
TEST_F(RunEnds, MemoryRunningOutAsARunsViewerComesBackLeavesItOnTop) {
    define_report("names", names_running("Nobody", ""));
    const char* const fields = "field = [{name = 'customer', length = 12}, {name = 'city', length = 12}]";
    define_screen("block", fields);
    ASSERT_GE(sm_ldb_load("block"), 0);
    sm_ldb_state_set("block", LDB_ACTIVE, 1);
    define_screen("desk", fields);
    ASSERT_EQ(sm_r_form("desk"), 0);
    sm_n_putfield("customer", "Anna Berg");
    const std::string path = directory.path() + "/names.rwm";
    ASSERT_EQ(sm_rw_runreport(("names driver=rwmetafile overwrite output=" + path + small_pages).c_str()), 0);
    static long failing_allocation = 0;
    static bool failed = false;
    static rw_viewer_run_ended_fn ended = nullptr;
    ended = rw_viewer_run_ended;
    const ScopedValue failing_at_the_end(
        rw_viewer_run_ended, +[] {
            fail_allocation(std::exchange(failing_allocation, 0));
            ended();
            failed = stop_failing_allocations() || failed;
        });
    const int windows = sm_wcount();
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        ASSERT_EQ(sm_rw_play_metafile((path + " view").c_str()), 0);
        messages.clear();
        failed = false;
        failing_allocation = allocation;
        EXPECT_EQ(sm_rw_runreport(("names view" + std::string(small_pages)).c_str()), 0);
        failing_allocation = 0;
        const bool on_top = current_screen && current_screen->name == rw_viewer_screen && sm_wcount() == windows + 1;
        EXPECT_TRUE(on_top) << sm_wcount() - windows << " windows";
        EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
        EXPECT_EQ(sm_wcount(), windows);
        if (!failed) {
            EXPECT_THAT(messages, testing::IsEmpty());
            EXPECT_GT(allocation, 1) << "memory ran out";
            break;
        }
        EXPECT_THAT(messages, testing::ElementsAre(sm_msg_get(SM_MALLOC)));
        if (!on_top) break;
    }
}

// The report's KPL ends the program while the run writes: what the run held goes with it, the viewer's live file, a
// spool file and the file printed for the spool command as well as a graph's, and a named output leaves the file it
// was to replace, or to add to, as it was.
TEST_F(RunEnds, AProgramThatEndsUnderARunLeavesNoTemporaryFile) {
    // The child is this process forked at the run, so that it leaves its files in this test's folders.
    GTEST_FLAG_SET(death_test_style, "fast");
    define_report("names", names_running("Chloe", "call sm_cancel(3)"));
    rw_print_settings.driver = rw_plain_text_printer;
    rw_print_settings.spool_command = "lpr";
    rw_print_settings.pipe_output = 0;
    const ScopeExit forget_printing([] { rw_print_settings = {}; });
    const std::string kept = directory.path() + "/kept.rwm";
    const std::string added_to = directory.path() + "/added.txt";
    directory.write("kept.rwm", "last week's document");
    directory.write("added.txt", "last week's names\r\n");
    const size_t files = read_directory(directory.path())->size();
    for (const std::string& output :
         {std::string(" view"), std::string(" driver=text spool=lpr"), std::string(" print"),
          " driver=rwmetafile overwrite output=" + kept, " driver=text append output=" + added_to}) {
        SCOPED_TRACE(output);
        EXPECT_EXIT(sm_rw_runreport(("names" + output + small_pages).c_str()), testing::ExitedWithCode(3), "");
        EXPECT_THAT(temporary.files(), testing::IsEmpty());
    }
    EXPECT_EQ(read_file(kept), "last week's document");
    EXPECT_EQ(read_file(added_to), "last week's names\r\n");
    EXPECT_EQ(read_directory(directory.path())->size(), files) << "nothing is left beside it";
}

// The program ends while a save, a PDF and a print wait for the viewed run to write its document, ended from the
// viewer's keys between pages or from the report's KPL while the viewer is off the stack: as when the viewer is closed
// first, each is made of the pages written, and nothing the run or the outputs held stays in the temporary folder.
TEST_F(RunEnds, AProgramThatEndsWhileOutputsWaitForTheRunMakesThemOfThePagesWritten) {
    GTEST_FLAG_SET(death_test_style, "fast");
    const std::string saved = directory.path() + "/saved.rwm";
    const std::string pdf = directory.path() + "/saved.pdf";
    const std::string printed = directory.path() + "/printed.txt";
    const ScopedValue plugin(rw_pdf_library, dist_dir() + "/ThvPDF32.dll");
    const ScopeExit forget_printing([] { rw_print_settings = {}; });
    for (const bool from_keys : {true, false}) {
        SCOPED_TRACE(from_keys ? "from the viewer's keys" : "from the report's KPL");
        for (const std::string& path : {saved, pdf, printed}) std::filesystem::remove(path);
        define_report("names", names_running("Dora", from_keys ? "" : "call sm_cancel(3)"));
        rw_print_settings.driver = rw_plain_text_printer;
        rw_print_settings.spool_file = printed;
        rw_print_settings.pipe_output = 0;
        // The child asks for the outputs as the first page shows.
        EXPECT_EXIT(
            {
                terminal.press(SPGU).then([&] {
                    terminal.type(saved).press(NL);
                    rw_viewer_command("file_save");
                    terminal.type(pdf).press(NL);
                    rw_viewer_command("file_save_pdf");
                    sm_rw_view_print();
                    // Still waiting when the program ends.
                    if (std::filesystem::exists(saved) || std::filesystem::exists(pdf) ||
                        std::filesystem::exists(printed))
                        std::exit(1);
                    if (from_keys) sm_cancel(3);
                });
                sm_rw_runreport((std::string("names view") + small_pages).c_str());
                std::exit(0);
            },
            testing::ExitedWithCode(3), "");
        const std::unique_ptr<rw_metafile_reader> copy = rw_metafile_reader::open(saved);
        ASSERT_TRUE(copy) << "the save was made";
        EXPECT_GE(copy->page_count(), 1);
        EXPECT_GE(std::filesystem::exists(pdf) ? std::filesystem::file_size(pdf) : 0u, 100u) << "the PDF was made";
        EXPECT_THAT(read_file(printed).value_or("<none>"), testing::HasSubstr("Anna")) << "the print was made";
        EXPECT_THAT(temporary.files(), testing::IsEmpty());
    }
}

// The window system's printer settings as a fake hook keeps them: the settings kept between prints, and each copy
// a print asks for, live until it is given back.
int kept_printer = 0;
std::vector<void*> live_copies;
int copies_made = 0;
int wrong_releases = 0;
int printer_settings(GuiOp op, void*, void* data) {
    if (op != GuiOp::print_dialog) return 0;
    auto& request = *static_cast<rw_print_request_rec*>(data);
    if (request.flags & rw_print_flag::copy) {
        request.settings = nullptr;
        int* copy = new (std::nothrow) int(0);
        if (!copy) return 0;
        live_copies.push_back(copy);
        ++copies_made;
        request.settings = copy;
        return 1;
    }
    if (request.flags & rw_print_flag::release) {
        const auto copy = std::find(live_copies.begin(), live_copies.end(), request.settings);
        if (copy == live_copies.end()) {
            ++wrong_releases;  // the kept settings, or a copy given back already
            return 0;
        }
        delete static_cast<int*>(*copy);
        live_copies.erase(copy);
        request.settings = nullptr;
    }
    return 0;
}

// Each print asked while a viewed run writes keeps a copy of the printer settings of its own, and gives it back exactly
// once on every road: made once the run has written the document, taken along by a run that fails, and when memory
// runs out at each allocation in turn as the print is asked. The kept settings are never given back by a print.
TEST_F(RunEnds, EveryPrintAskedWhileARunWritesGivesItsPrinterSettingsBackOnce) {
    const std::string printed = directory.path() + "/printed.txt";
    const ScopedValue hook(rw_gui_hook, &printer_settings);
    const ScopeExit forget_printing([] { rw_print_settings = {}; });
    int failed = 0;
    const auto ask_to_print = [&](long failing) {
        rw_print_settings = {};
        rw_print_settings.driver = rw_plain_text_printer;
        rw_print_settings.spool_file = printed;
        rw_print_settings.pipe_output = 0;
        rw_print_settings.device_data = &kept_printer;
        terminal.press(SPGU).then([failing, &failed] {
            if (failing) fail_allocation(failing);
            sm_rw_view_print();
            sm_rw_view_print();
            if (failing) failed = stop_failing_allocations();
        });
    };
    const auto given_back = [&](int made) {
        EXPECT_EQ(copies_made, made);
        EXPECT_THAT(live_copies, testing::IsEmpty()) << "a copy is never given back";
        EXPECT_EQ(wrong_releases, 0);
        for (void* copy : std::exchange(live_copies, {})) delete static_cast<int*>(copy);
        copies_made = wrong_releases = 0;
        std::filesystem::remove(printed);
    };
    define_report("names", names_running("Nobody", ""));
    ask_to_print(0);
    EXPECT_EQ(sm_rw_runreport((std::string("names view") + small_pages).c_str()), 0);
    EXPECT_THAT(read_file(printed).value_or("<none>"), testing::HasSubstr("Emil")) << "made once the run has ended";
    given_back(2);
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);

    define_report("names", names_running("Dora", "call no_such_proc()"));
    ask_to_print(0);
    EXPECT_EQ(sm_rw_runreport((std::string("names view") + small_pages).c_str()), -1);
    EXPECT_FALSE(std::filesystem::exists(printed)) << "taken along by the run that failed";
    given_back(2);

    define_report("names", names_running("Nobody", ""));
    for (long allocation = 1;; ++allocation) {
        SCOPED_TRACE(allocation);
        ask_to_print(allocation);
        sm_rw_runreport((std::string("names view") + small_pages).c_str());
        if (current_screen && current_screen->name == rw_viewer_screen) sm_rw_view_menu("file_exit");
        while (sm_keyhit(0)) sm_getkey();
        given_back(copies_made);
        if (!failed) {
            EXPECT_GT(allocation, 2) << "memory ran out as the prints were asked";
            break;
        }
    }
}

int end_report_writer() { return call_report_hook(ReportEvent::shutting_down); }

// The report writer ends under a printing run, which then goes on (the program's end came from a wait inside it): the
// job is not spooled after the end, its temporary file goes and a user's spool file stays as it was.
TEST_F(RunEnds, APrintingRunThatGoesOnAfterTheEndSpoolsNothing) {
    GTEST_FLAG_SET(death_test_style, "fast");
    install_kpl_functions({kpl_function("end_report_writer()", end_report_writer)});
    define_report("names", names_running("Chloe", "call end_report_writer()"));
    const std::string users = directory.path() + "/users.prn";
    rw_print_settings.driver = rw_plain_text_printer;
    rw_print_settings.spool_command = "lpr";
    rw_print_settings.pipe_output = 0;
    const ScopeExit forget_printing([] { rw_print_settings = {}; });
    directory.write("users.prn", "the last job");
    for (const std::optional<std::string>& spool_file : {std::optional<std::string>(), std::optional(users)}) {
        SCOPED_TRACE(spool_file.value_or("a temporary file"));
        rw_print_settings.spool_file = spool_file;
        // The child's status is the number of commands it ran.
        EXPECT_EXIT(
            {
                sm_rw_runreport((std::string("names print") + small_pages).c_str());
                std::exit(static_cast<int>(terminal.commands.size()));
            },
            testing::ExitedWithCode(0), "");
        EXPECT_THAT(temporary.files(), testing::IsEmpty());
    }
    EXPECT_EQ(read_file(users), "the last job") << "the user's spool file stays";
    // A later printing run of the same program, on the settings read again, is spooled as any other.
    define_report("later", names_running("Chloe", ""));
    rw_print_settings.spool_file.reset();
    EXPECT_EXIT(
        {
            sm_rw_runreport((std::string("names print") + small_pages).c_str());
            rw_print_settings.driver = rw_plain_text_printer;
            rw_print_settings.spool_command = "lpr";
            sm_rw_runreport((std::string("later print") + small_pages).c_str());
            std::exit(static_cast<int>(terminal.commands.size()));
        },
        testing::ExitedWithCode(1), "");
    EXPECT_THAT(temporary.files(), testing::IsEmpty());
}

}  // namespace
}  // namespace kov::test
