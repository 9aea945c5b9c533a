// The run-report dialog of the Report menu in kovrun, as the user works it: what is typed runs as typed, and a run
// that fails says why.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/files.h"
#include "rw_windows/nested_report.h"
#include "rw_windows/test_printer.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"
#include "support/windows/short_report.h"
#include "widgets/text/text_control.h"

namespace kov::test {
namespace {

// "Ready", whose F5 opens the run-report dialog.
constexpr std::string_view ready_screen = R"(
title = "Ready"
border = true
field = [{name = "f", type = "single_line_text", line = 1, column = 1, length = 20}]
[keys]
PF5 = '^sm_rw_browse_menu("brwbin")'
)";

class RunReportDialog : public KovrunTest {
protected:
    // From "Ready", the run-report dialog with `file` typed into its file field; `options` are the INI file's.
    HWND open_dialog_with_file(std::string_view file, const std::string& options = "FrameTitle=test") {
        start(ready_screen, options);
        if (::testing::Test::HasFatalFailure() || !screen("Ready")) return nullptr;
        press_key(VK_F5);
        const HWND dialog = screen("Run Report");
        if (!dialog) return nullptr;
        type_text(file);
        return wait_until([&] { return shows_in_a_field(dialog, file); }) ? dialog : nullptr;
    }

    // A field's text is filled with blanks to its length.
    static bool shows_in_a_field(HWND window, std::string_view text) {
        for (const HWND child : child_windows(window)) {
            const std::string shown = window_text(child);
            if (std::string_view(shown).substr(0, shown.find_last_not_of(' ') + 1) == text) return true;
        }
        return false;
    }

    // The message box that shows once the run has failed, with the texts of its lines.
    std::string message_box_text(HWND& box) const {
        std::string text;
        const auto find = [&] {
            text = box_text(box);
            return !text.empty();
        };
        return wait_until(find) ? text : std::string();
    }

    // Cancels the file or printer dialog that a print asked for: the print ends quietly, answering `answer` in the
    // frame's title, with no box and nothing sent to the printer, and "Ready" is current again.
    void cancel_and_expect_quiet_end(const std::string& answer) {
        press_key(VK_ESCAPE);
        ASSERT_TRUE(frame_title_becomes(answer)) << window_text(frame());
        EXPECT_FALSE(program().window("#32770")) << "no box";
        EXPECT_EQ(read_file(printed_file()).value_or("<none>"), "");
        EXPECT_TRUE(screen("Ready"));
    }

    // Acknowledges the box and waits for it to close.
    bool acknowledge(HWND box) const {
        press_key(VK_RETURN);
        return wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); });
    }

    // Answers the box with Enter and types "zy" right behind it: the keys reach the field of "Ready".
    void answer_and_type_behind(HWND box) {
        press_key(VK_RETURN);
        type_text("zy");
        ASSERT_TRUE(wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
        const HWND ready = screen("Ready");
        ASSERT_TRUE(ready);
        std::vector<HWND> fields;
        ASSERT_TRUE(wait_until([&] { return (fields = child_windows(ready, text_window_class)).size() == 1; }));
        EXPECT_TRUE(wait_until([&] { return window_text(fields.front()).starts_with("zy"); }))
            << window_text(fields.front());
    }
};

// A file name that closes the quotes around the invocation's names, behind a backslash, and goes on with options of
// its own: the run looks for that whole file, writes no output file and runs no spool command, and its failure
// names the file.
TEST_F(RunReportDialog, AFileNameThatReadsLikeOptionsIsLookedForAsTyped) {
    constexpr std::string_view hostile = R"(nosuch\" driver=text output=evil.txt overwrite spool=)";
    const HWND dialog = open_dialog_with_file(hostile);
    ASSERT_TRUE(dialog);
    press_key(VK_RETURN);
    HWND box = nullptr;
    const std::string said = message_box_text(box);
    keep_picture("run_report_hostile_file");
    EXPECT_NE(said.find(hostile), std::string::npos) << said;
    ASSERT_TRUE(acknowledge(box));
    // The run's own end: it could not run that file.
    const std::string ended = message_box_text(box);
    EXPECT_NE(ended.find("Abnormal termination."), std::string::npos) << ended;
    EXPECT_NE(ended.find(hostile), std::string::npos) << ended;
    ASSERT_TRUE(acknowledge(box));
    EXPECT_TRUE(screen("Ready"));
    EXPECT_FALSE(std::filesystem::exists("evil.txt"));
}

// A viewed run from the dialog that fails on its argument (a name that is no field or variable) shows the run's
// error until the user has read it, and no viewer: the keys typed after the box are the screen's below.
TEST_F(RunReportDialog, ARunThatFailsOnItsArgumentShowsItsError) {
    add_screen("short", short_report(R"(["f"])"));
    const HWND dialog = open_dialog_with_file("short");
    ASSERT_TRUE(dialog);
    press_key(VK_TAB);  // leaving the field fills the report list and goes to Run
    click(child_with_text(dialog, "Arguments"));
    const HWND arguments = screen("Report Arguments");
    ASSERT_TRUE(arguments);
    type_text("nosuchname");
    ASSERT_TRUE(wait_until([&] { return shows_in_a_field(arguments, "nosuchname"); }));
    click(child_with_text(arguments, "OK"));
    ASSERT_TRUE(wait_until([&] { return !IsWindowVisible(arguments); }));
    click(child_with_text(dialog, "Run"));
    HWND box = nullptr;
    const std::string said = message_box_text(box);
    keep_picture("run_report_argument_error");
    EXPECT_NE(said.find("Error occurred in report parameter evaluation."), std::string::npos) << said;
    EXPECT_NE(said.find("nosuchname"), std::string::npos) << said;
    // Typed right behind the key that answers the box, the keys go to the screen the dialog was opened from.
    ASSERT_NO_FATAL_FAILURE(answer_and_type_behind(box));
    EXPECT_FALSE(child_with_text(frame(), "Short report")) << "the failed run shows no page";
}

// A viewed run from the dialog whose report runs another with view, which fails: each run's error shows until the
// user has read it, the inner one's first; the run from the dialog fails too, since its viewer went with the inner
// run, and prints nothing more. No viewer is left, and the keys typed after the last box reach the screen below.
TEST_F(RunReportDialog, AViewedRunWhoseInnerViewedRunFailsFailsToo) {
    // "inner" prints its line, then its KPL call fails.
    add_screen("inner", R"toml(
kpl = """
proc fails()
    return -1
"""
[[label]]
line = 0
column = 0
text = "Inner report"
[[box]]
type = "area"
name = "all"
line = 1
[[report]]
name = "inner"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "all"}, {kpl_call = "fails()"}]
)toml");
    // "nests" prints its first line, runs "inner" with view, then would print its second line.
    add_screen("nests", R"toml(
kpl = """
proc nest()
    call sm_rw_runreport("inner view")
    return 0
"""
[[label]]
line = 0
column = 0
text = "Nesting report"
[[box]]
type = "area"
name = "first"
line = 1
[[label]]
line = 1
column = 0
text = "Nesting after"
[[box]]
type = "area"
name = "after"
line = 2
[[report]]
name = "nests"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "first"}, {kpl_call = "nest()"}, {area = "after"}]
)toml");
    const HWND dialog = open_dialog_with_file("nests");
    ASSERT_TRUE(dialog);
    press_key(VK_TAB);
    click(child_with_text(dialog, "Run"));
    HWND box = nullptr;
    const std::string inner = message_box_text(box);
    EXPECT_NE(inner.find("Report File: 'inner'"), std::string::npos) << inner;
    ASSERT_TRUE(acknowledge(box));
    std::string said;
    // The inner run may say more about its own end; the run from the dialog speaks last.
    while ((said = message_box_text(box)).find("Error writing file.") == std::string::npos) {
        ASSERT_FALSE(said.empty()) << "the run from the dialog fails";
        ASSERT_TRUE(acknowledge(box));
    }
    keep_picture("run_report_nested_failure");
    EXPECT_EQ(said.find("File IO error"), std::string::npos) << said;
    ASSERT_NO_FATAL_FAILURE(answer_and_type_behind(box));
    EXPECT_FALSE(child_with_text(frame(), "Inner report")) << "the failed runs leave no viewer";
    EXPECT_FALSE(child_with_text(frame(), "Nesting report"));
}

// A viewed run from the dialog whose KPL jumps to a form, which closes the report's screen, and then opens the dialog
// again, which the user cancels: the run stops there without failing. It calls no KPL of its closed screen, which
// would fail with a box, and prints no more; its viewer went with the jump, as every window did, and the keys reach
// the form.
TEST_F(RunReportDialog, ARunWhoseKplJumpsAndOpensTheDialogAgainStopsThere) {
    add_screen("other", R"(
title = "Other"
border = true
field = [{name = "o", type = "single_line_text", line = 1, column = 1, length = 20}]
)");
    add_screen("jumps", R"toml(
kpl = """
proc jump()
    call sm_jform("other")
    call sm_rw_browse_menu("brwbin")
    return 0
proc later()
    return 0
"""
[[label]]
line = 0
column = 0
text = "Jumping report"
[[box]]
type = "area"
name = "first"
line = 1
[[label]]
line = 1
column = 0
text = "Jumping after"
[[box]]
type = "area"
name = "after"
line = 2
[[report]]
name = "jumps"
[[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "first"}, {kpl_call = "jump()"}, {area = "after"}, {kpl_call = "later()"}]
)toml");
    const HWND dialog = open_dialog_with_file("jumps");
    ASSERT_TRUE(dialog);
    press_key(VK_TAB);
    click(child_with_text(dialog, "Run"));
    const HWND other = screen("Other");
    ASSERT_TRUE(other);
    const HWND again = screen("Run Report");
    ASSERT_TRUE(again);
    press_key(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] { return !IsWindow(again) || !IsWindowVisible(again); }));
    type_text("zy");
    std::vector<HWND> fields;
    ASSERT_TRUE(wait_until([&] { return (fields = child_windows(other, text_window_class)).size() == 1; }));
    EXPECT_TRUE(wait_until([&] { return window_text(fields.front()).starts_with("zy"); }))
        << window_text(fields.front());
    keep_picture("run_report_jump_and_dialog");
    EXPECT_FALSE(program().window("#32770")) << "no box";
    EXPECT_FALSE(child_with_text(frame(), "Jumping report")) << "the viewer came back over the form";
    EXPECT_FALSE(child_with_text(frame(), "Jumping after")) << "the run printed on";
}

// A viewed run from the dialog shows its page count while the viewer is open; closed, the viewer gives the status line
// back as it was before the run, without the note that the run was being generated.
TEST_F(RunReportDialog, AViewerClosedAfterADialogsRunLeavesNoNoteOfTheRun) {
    add_screen("short", short_report());
    const HWND dialog = open_dialog_with_file("short");
    ASSERT_TRUE(dialog);
    press_key(VK_TAB);
    click(child_with_text(dialog, "Run"));
    ASSERT_TRUE(wait_until([&] { return child_with_text(frame(), "Short report") != nullptr; }));
    const auto status = [&] {
        const std::vector<HWND> bars = child_windows(frame(), "msctls_statusbar32");
        return bars.empty() ? std::string() : window_text(bars.front());
    };
    EXPECT_TRUE(wait_until([&] { return status().starts_with("Page 1 of 1"); })) << status();
    press_key(VK_ESCAPE);
    ASSERT_TRUE(wait_until([&] { return child_with_text(frame(), "Short report") == nullptr; }));
    ASSERT_TRUE(screen("Ready"));
    keep_picture("run_report_viewer_closed");
    EXPECT_TRUE(wait_until([&] { return status().find_first_not_of(' ') == std::string::npos; })) << status();
}

// The INI file's default options serve the dialog's runs: its "landscape" turns a report whose page format gives no
// orientation of its own, printed on the test printer.
TEST_F(RunReportDialog, TheDefaultLandscapeTurnsAPrintedReportWhoseFormatGivesNoOrientation) {
    const std::string printed = printed_file();
    ASSERT_FALSE(printed.empty());
    add_screen("short", short_report());
    const HWND dialog = open_dialog_with_file("short", "FrameTitle=test\nRunreportOptions=landscape");
    ASSERT_TRUE(dialog);
    ASSERT_TRUE(run_to_the_printer(dialog));
    ASSERT_TRUE(wait_until([&] { return read_file(printed).value_or("").find("%%EOF") != std::string::npos; }));
    const std::string postscript = read_file(printed).value_or("");
    EXPECT_NE(postscript.find("%%Orientation: Landscape"), std::string::npos) << postscript.substr(0, 2000);
    EXPECT_NE(postscript.find("-90 rotate"), std::string::npos);
    EXPECT_TRUE(screen("Ready"));
}

// "Ready", whose F6 prints the short report to a file and puts its answer in the frame's title, after the count of its
// runs.
constexpr std::string_view printing_screen = R"toml(
title = "Ready"
border = true
kpl = """
vars runs = 0
proc to_file()
    runs = runs + 1
    @app()->title = "printed " ## runs ## " " ## sm_rw_runreport("short print printtofile")
    return 0
"""
field = [{name = "f", type = "single_line_text", line = 1, column = 1, length = 20}]
[keys]
PF6 = '^to_file'
)toml";

// In Windows printing mode a run asked for print and printtofile prints to the file the user names in "Print To
// File", through the printer, and spools nothing to the queue; one whose file the user cancels prints nothing and
// answers 0 without a word.
TEST_F(RunReportDialog, PrintWithPrintToFileWritesTheFileNamedThroughThePrinter) {
    add_screen("short", short_report());
    start(printing_screen);
    ASSERT_TRUE(screen("Ready"));
    // The name goes alone, with no character typed with Shift: under load Wine now and then loses a held Shift.
    const std::string named = "named.ps";
    press_key(VK_F6);
    HWND file_screen = screen("Print To File");
    ASSERT_TRUE(file_screen);
    type_text(named);
    ASSERT_TRUE(wait_until([&] { return shows_in_a_field(file_screen, named); }));
    press_key(VK_RETURN);
    ASSERT_TRUE(frame_title_becomes("printed 1 0")) << window_text(frame());
    EXPECT_TRUE(wait_until([&] { return read_file(named).value_or("").find("%%EOF") != std::string::npos; }));
    EXPECT_TRUE(read_file(named).value_or("").starts_with("%!PS")) << "the printer's own PostScript";
    EXPECT_EQ(read_file(printed_file()).value_or("<none>"), "") << "nothing goes to the queue";
    EXPECT_FALSE(program().window("#32770")) << "no box";

    press_key(VK_F6);
    ASSERT_TRUE(screen("Print To File"));
    cancel_and_expect_quiet_end("printed 2 0");
}

// "Ready", whose F6 prints a stored document to a file, F7 prints it on the printer the user picks, F8 runs a report
// whose subreport prints on the printer the user picks and F9 runs the short report on the printer the user picks;
// each puts its answer in the frame's title. F6 and F7 first store the document with a run of their own.
constexpr std::string_view replaying_screen = R"toml(
title = "Ready"
border = true
kpl = """
proc stored_to_file()
    call sm_rw_runreport("short driver=rwmetafile overwrite output=stored.rwm")
    @app()->title = "to file " ## sm_rw_play_metafile("stored.rwm printtofile")
    return 0
proc stored_to_chosen_printer()
    call sm_rw_runreport("short driver=rwmetafile overwrite output=stored.rwm")
    @app()->title = "to printer " ## sm_rw_play_metafile("stored.rwm print printer=?")
    return 0
proc subreport_to_chosen_printer()
    @app()->title = "ran " ## sm_rw_runreport("both!root driver=text overwrite output=root.txt")
    return 0
proc run_to_chosen_printer()
    @app()->title = "run " ## sm_rw_runreport("short driver=windows printer=?")
    return 0
"""
field = [{name = "f", type = "single_line_text", line = 1, column = 1, length = 20}]
[keys]
PF6 = '^stored_to_file'
PF7 = '^stored_to_chosen_printer'
PF8 = '^subreport_to_chosen_printer'
PF9 = '^run_to_chosen_printer'
)toml";

// A stored document played to a file or to the printer, a subreport printed and a run printed, each whose file or
// printer dialog the user cancels: nothing is printed and the run or replay answers 0 without a word. Behind the
// printer dialog no window of the run that stored the document is left.
TEST_F(RunReportDialog, APrintWhoseFileOrPrinterDialogIsCancelledEndsQuietly) {
    add_screen("short", short_report());
    add_screen("both", nested_report_file("print printer=?", true));
    start(replaying_screen);
    ASSERT_TRUE(screen("Ready"));
    const auto printer_dialog = [this] {
        HWND dialog = nullptr;
        return wait_until([&] {
            dialog = program().window("#32770");
            return dialog && IsWindowVisible(dialog) && child_with_text(dialog, "Cancel");
        });
    };
    // The progress window of a run of "short", titled with its report's name.
    const auto storing_window_shows = [this] {
        for (const HWND window : child_windows(nullptr, "kovdlg")) {
            DWORD process = 0;
            GetWindowThreadProcessId(window, &process);
            if (process == GetProcessId(program().process()) && window_text(window) == "short" &&
                IsWindowVisible(window))
                return true;
        }
        return false;
    };
    struct Case {
        const char* what;
        WORD key;
        std::function<bool()> asks;
        const char* answer;
        const char* picture;
    };
    const Case cases[] = {
        {"a stored document to a file", VK_F6, [this] { return screen("Print To File") != nullptr; }, "to file 0",
         "stored_print_to_file_cancelled"},
        {"a stored document to the printer", VK_F7, printer_dialog, "to printer 0", "stored_print_dialog_cancelled"},
        {"a subreport to the printer", VK_F8, printer_dialog, "ran 0", "subreport_print_dialog_cancelled"},
        {"a run to the printer", VK_F9, printer_dialog, "run 0", "run_print_dialog_cancelled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        press_key(c.key);
        ASSERT_TRUE(c.asks());
        keep_picture(c.picture);
        EXPECT_FALSE(storing_window_shows());
        ASSERT_NO_FATAL_FAILURE(cancel_and_expect_quiet_end(c.answer));
    }
    // The report whose subreport did not run ends there, quietly.
    EXPECT_EQ(read_file("root.txt").value_or("<none>"), "outer words\r\n");
}

}  // namespace
}  // namespace kov::test
