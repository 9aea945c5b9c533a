// Where output goes: asking before an existing file is written anew, appending mid-page, spool files and spool
// commands, output procedures and parents' streams.
#include <gmock/gmock.h>

#include <memory>

#include "kov/keys.h"
#include "kov/report.h"
#include "kovpack/command_line.h"
#include "kpl/functions/registry.h"
#include "runtime/scope_guard.h"
#include "rw/errors/errors.h"
#include "rw/output/destinations.h"
#include "rw/output/output_fixture.h"
#include "rw/structure/node.h"
#include "rw/viewer/viewer_seam.h"
#include "support/paths.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

TEST_F(Destinations, AnExistingFileIsWrittenAnewOnlyWhenTheUserSaysYes) {
    // Longer than what replaces it: the file is written anew, not over.
    ScratchDirectory::write("r.txt", "the old report, longer than the new one");
    terminal.press(NL);
    rw_output_request yes{.output = "r.txt"};
    EXPECT_EQ(report(yes, {"new"}), 0);
    EXPECT_EQ(read_file("r.txt"), "new\r\n");

    terminal.press('n');
    rw_output_request no{.output = "r.txt"};
    EXPECT_EQ(report(no, {"newer"}), -1);
    EXPECT_EQ(read_file("r.txt"), "new\r\n");
    EXPECT_EQ(rw_error_lowest_class(), 0);  // a warning: the user's own choice

    // closepage alone no longer passes the check: the question comes first.
    terminal.press(NL);
    rw_output_request closepage{.output = "r.txt", .closepage = 1};
    EXPECT_EQ(report(closepage, {"third"}), 0);
    EXPECT_EQ(read_file("r.txt"), "third\r\n");
    EXPECT_EQ(terminal.keys_missed(), 0);
}

TEST_F(Destinations, AppendingRunsContinueThePageAndClosepageEndsIt) {
    rw_output_request first{.output = "r.txt", .overwrite = 1, .append = 1};
    EXPECT_EQ(report(first, {"a"}, false), 0);
    rw_output_request second{.output = "r.txt", .append = 1};
    EXPECT_EQ(report(second, {"b"}, false), 0);
    rw_output_request third{.output = "r.txt", .append = 1, .closepage = 1};
    EXPECT_EQ(report(third, {"c"}, false), 0);
    EXPECT_EQ(read_file("r.txt"), "a\r\nb\r\n\fc\r\n");
    // The metafile never appends: it asks, then writes anew.
    rw_output_request metafile{.driver = "rwmetafile", .output = "m.rwm"};
    EXPECT_EQ(report(metafile, {"x"}), 0);
    terminal.press('n');
    rw_output_request again{.driver = "rwmetafile", .output = "m.rwm", .append = 1};
    EXPECT_EQ(report(again, {"y"}), -1);
}

TEST_F(Destinations, SpoolFilesArriveByteForByteAndCommandsGetOneQuotedName) {
    rw_output_request to_file{.spool = "port.out"};
    EXPECT_EQ(report(to_file, {"one", "two", "three", "four", "five"}), 0);
    EXPECT_EQ(read_file("port.out"), "one\r\ntwo\r\nthree\r\nfour\r\n\ffive\r\n");

    ScratchDirectory::write("lp.toml", "spool = \"print-it\"\n");
    ScratchDirectory::write("dev.toml", "spool = \"print-it --now\"\n");
    const std::vector<std::string> arguments{"device", "lp.dev", "dev.toml"};
    ASSERT_EQ(pack::run_command_line(arguments).errors, "");
    rw_output_request command{.device_file = "lp.dev"};
    EXPECT_EQ(report(command, {"x"}), 0);
    ASSERT_EQ(terminal.commands.size(), 1u);
    EXPECT_THAT(terminal.commands[0], testing::StartsWith("print-it --now \""));
    EXPECT_THAT(terminal.commands[0], testing::EndsWith("\""));
    EXPECT_EQ(std::count(terminal.commands[0].begin(), terminal.commands[0].end(), '"'), 2);
    const std::string spooled = terminal.commands[0].substr(16, terminal.commands[0].size() - 17);
    EXPECT_FALSE(file_exists(spooled));  // deleted after delivery

    terminal.command_result = 2;
    rw_output_request failing{.device_file = "lp.dev"};
    EXPECT_EQ(report(failing, {"x"}), 1);
    EXPECT_THAT(last_error(), HasSubstr("Cannot open device SPOOL capability."));
}

TEST_F(Destinations, WithoutAnyDestinationTheOpenFails) {
    rw_output_request nothing;
    EXPECT_EQ(report(nothing, {"x"}), -1);
    EXPECT_THAT(last_error(), HasSubstr("No output file, SPOOL device capability, or output PROCEDURE given."));
    rw_output_request uncreatable{.output = "no/such/dir/r.txt"};
    EXPECT_EQ(report(uncreatable, {"x"}), -1);
    EXPECT_THAT(last_error(), HasSubstr("Cannot create file for output."));
}

TEST_F(Destinations, WarningsComeOncePerOutput) {
    rw_error_set_threshold(16);
    const auto line = [](const char* text) { return band_line([text](auto*) { return text; }); };
    engine.header = {line("h1"), line("h2"), line("h3")};
    rw_output_request request{.output = "r.txt", .overwrite = 1};
    request.layout = OutputTest_page(2);
    EXPECT_EQ(report(request, {"                  cut", "                  off", "                  here"}), 0);
    const auto count = [&](std::string_view text) {
        return std::count_if(messages.begin(), messages.end(), [&](auto& m) { return m.find(text) != m.npos; });
    };
    // The header is too tall for the page, and the lines too wide: each is said once.
    EXPECT_EQ(count("Page header or footer cannot fit on page."), 1);
    EXPECT_EQ(count("Truncating lines in report."), 1);
    EXPECT_EQ(rw_error_lowest_class(), 0);  // warnings stop nothing
}

std::vector<std::string> procedure_calls;

TEST_F(Destinations, AnOutputProcedureTakesTheText) {
    procedure_calls.clear();
    install_functions(HookKind::control, {hook_row(
                                             "take_text", +[](int event, char* text) {
                                                 procedure_calls.push_back(std::to_string(event) + ":" + text);
                                                 return 1;
                                             })});
    ScratchDirectory::write("proc.toml", "procedure = \"take_text\"\ninit = \"<i>\"\nreset = \"<r>\"\n");
    const std::vector<std::string> arguments{"device", "proc.dev", "proc.toml"};
    ASSERT_EQ(pack::run_command_line(arguments).errors, "");
    rw_output_request request{.device_file = "proc.dev"};
    EXPECT_EQ(report(request, {"a", "b"}), 0);
    EXPECT_THAT(procedure_calls, ElementsAre("1:<i>", "3:a\r\n", "3:b\r\n", "2:<r>"));

    // A procedure that is not there is a failed call: the message names the procedure and the node printing.
    rw_output_request missing{.device_file = "proc.dev"};
    ScratchDirectory::write("proc.toml", "procedure = \"not_there\"\n");
    ASSERT_EQ(pack::run_command_line(arguments).errors, "");
    std::unique_ptr<rw_node_rec> print = rw_node_new(NodeType::print);
    print->name = "invoice_lines";
    rw_error_arg(ErrorSlot::call_node, print.get());
    EXPECT_EQ(report(missing, {"a"}), -1);
    EXPECT_THAT(last_error(), HasSubstr("Function not installed."));
    EXPECT_THAT(last_error(), HasSubstr("not_there"));
    EXPECT_THAT(last_error(), HasSubstr("invoice_lines"));
}

// What an output procedure starts within the driver's operation, a stored document played or a report run, is none of
// that operation: its troubles show as they come, before the procedure goes on.
TEST_F(Destinations, WhatAnOutputProcedureStartsTellsItsTroublesAtOnce) {
    static const std::vector<std::string>* shown = nullptr;
    static std::vector<std::string> shown_by_then;
    shown = &messages;
    shown_by_then.clear();
    install_functions(HookKind::control, {hook_row(
                                             "start_more", +[](int event, char*) {
                                                 if (event != 1) return 0;
                                                 sm_rw_play_metafile("missing.rwm driver=text output=played.out");
                                                 shown_by_then.push_back(shown->empty() ? "" : shown->back());
                                                 sm_rw_runreport("missing.rpt driver=text output=no/folder/run.out");
                                                 shown_by_then.push_back(shown->empty() ? "" : shown->back());
                                                 return 0;
                                             })});
    ScratchDirectory::write("start.toml", "procedure = \"start_more\"\n");
    const std::vector<std::string> arguments{"device", "start.dev", "start.toml"};
    ASSERT_EQ(pack::run_command_line(arguments).errors, "");
    rw_output_request request{.device_file = "start.dev", .output = "r.txt", .overwrite = 1};
    EXPECT_EQ(report(request, {"a"}), 0);
    EXPECT_THAT(shown_by_then, ElementsAre(HasSubstr("missing.rwm"), HasSubstr("no/folder/run.out")));
    EXPECT_EQ(read_file("r.txt"), "a\r\n");
}

TEST_F(Destinations, ASubreportWritesIntoItsParentsStream) {
    rw_output_request parent_request{.driver = "text", .output = "r.txt", .overwrite = 1};
    parent_request.layout = OutputTest_page(10);
    rw_output_rec* parent = rw_output_open(nullptr, parent_request);
    ASSERT_NE(parent, nullptr);
    engine.output = parent;
    rw_output_enter_report(parent, 1);
    rw_output_put_item(parent, text_item(0, "before"));
    rw_output_line(parent, nullptr, 100);
    rw_output_request child_request;
    rw_output_rec* child = rw_output_open(parent, child_request);
    EXPECT_EQ(child, parent);
    rw_output_enter_report(child, 2);
    rw_output_put_item(child, text_item(2, "inside"));
    rw_output_line(child, nullptr, 100);
    rw_output_enter_report(child, 0);
    rw_output_close(child);
    rw_output_put_item(parent, text_item(0, "after"));
    rw_output_line(parent, nullptr, 100);
    rw_output_enter_report(parent, 0);
    EXPECT_EQ(rw_output_close(parent), 0);
    EXPECT_EQ(read_file("r.txt"), "before\r\n  inside\r\nafter\r\n");
}

// A metafile child with a spool command but no output file of its own writes into its parent's metafile; under a
// parent of another driver it has no stream to write into and is refused, and no viewer is opened for it.
TEST_F(Destinations, AMetafileChildWithoutAFileNeedsAMetafileParent) {
    static int viewers_shown = 0;
    viewers_shown = 0;
    const ScopedValue<rw_viewer_show_fn> viewer(rw_viewer_show, [](std::string_view, bool, bool, rw_viewer_range) {
        ++viewers_shown;
        return 0;
    });
    ScratchDirectory::write("meta.toml", "driver = \"rwmetafile\"\nspool = \"print-it\"\n");
    const std::vector<std::string> arguments{"device", "meta.dev", "meta.toml"};
    ASSERT_EQ(pack::run_command_line(arguments).errors, "");

    rw_output_request parent_request{.driver = "text", .output = "r.txt", .overwrite = 1};
    parent_request.layout = OutputTest_page(10);
    rw_output_rec* parent = rw_output_open(nullptr, parent_request);
    ASSERT_NE(parent, nullptr);
    rw_output_request child_request{.device_file = "meta.dev"};
    EXPECT_EQ(rw_output_open(parent, child_request), nullptr);
    EXPECT_THAT(last_error(), HasSubstr("An output file must be specified when using the metafile driver."));
    EXPECT_EQ(viewers_shown, 0);
    rw_error_reset();
    EXPECT_EQ(rw_output_close(parent), 0);
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

class ProgressWindow : public Destinations {
protected:
    ProgressWindow() {
        // The report writer's library holds the window; here it lies beside the report.
        const std::vector<std::string> arguments{"screen", "rwviewst",
                                                 source_dir() + "/resources/rw/screens/rwviewst.toml"};
        EXPECT_EQ(pack::run_command_line(arguments).errors, "");
    }
};

std::string progress_shown;

TEST_F(ProgressWindow, ShowsTheDriverOutputAndPage) {
    // The output procedure looks at the display while the window is up, and lets the driver write the text.
    static ScriptedTerminal* screen = &terminal;
    install_functions(HookKind::control, {hook_row(
                                             "look", +[](int, char*) {
                                                 for (int i = 0; i < 24; ++i) progress_shown += screen->line(i) + "\n";
                                                 return 0;
                                             })});
    ScratchDirectory::write("look.toml", "procedure = \"look\"\n");
    const std::vector<std::string> arguments{"device", "look.dev", "look.toml"};
    ASSERT_EQ(pack::run_command_line(arguments).errors, "");
    rw_output_request request{.device_file = "look.dev", .output = "r.txt", .overwrite = 1};
    EXPECT_EQ(report(request, {"a", "b"}), 0);
    EXPECT_THAT(progress_shown, HasSubstr("Text"));
    EXPECT_THAT(progress_shown, HasSubstr("r.txt"));
    EXPECT_THAT(progress_shown, HasSubstr("Cancel"));
    EXPECT_EQ(read_file("r.txt"), "a\r\nb\r\n");
}

// A key with nothing bound to it ends the user's turn; the window stays and the report goes on. The key was typed for
// the screen behind, which reads it once the report is done.
TEST_F(ProgressWindow, OtherKeysLeaveItOpen) {
    terminal.press('x');
    rw_output_request request{.output = "r.txt", .overwrite = 1};
    EXPECT_EQ(report(request, {"a", "b"}), 0);
    EXPECT_EQ(read_file("r.txt"), "a\r\nb\r\n");
    EXPECT_TRUE(terminal.script_finished());
    EXPECT_EQ(sm_getkey(), 'x');
}

// Esc typed after keys meant for the screen behind still closes the window; those keys wait for the screen, in order.
TEST_F(ProgressWindow, EscBehindWaitingKeysStopsTheReport) {
    terminal.press({'x', 'y', EXIT});
    rw_output_request request{.output = "r.txt", .overwrite = 1};
    EXPECT_EQ(report(request, {"a", "b", "c", "d", "e", "f"}), 0);
    EXPECT_EQ(rw_error_lowest_class(), static_cast<int>(ErrorClass::end_report_quiet));
    EXPECT_EQ(read_file("r.txt"), "a");
    EXPECT_EQ(sm_getkey(), 'x');
    EXPECT_EQ(sm_getkey(), 'y');
}

TEST_F(ProgressWindow, ClosingItStopsTheReportQuietly) {
    terminal.press(EXIT);
    rw_output_request request{.output = "r.txt", .overwrite = 1};
    // The device did not fail: closing it answers 0.
    EXPECT_EQ(report(request, {"a", "b", "c", "d", "e", "f"}), 0);
    EXPECT_EQ(rw_error_lowest_class(), static_cast<int>(ErrorClass::end_report_quiet));
    EXPECT_EQ(read_file("r.txt"), "a");  // stopped at the first item
    EXPECT_TRUE(last_error().empty());

    // nocancel shows no window at all, and reads no key.
    rw_error_reset();
    terminal.press(EXIT);
    rw_output_request quiet{.output = "q.txt", .overwrite = 1, .nocancel = 1};
    EXPECT_EQ(report(quiet, {"a"}), 0);
    EXPECT_EQ(read_file("q.txt"), "a\r\n");
    EXPECT_FALSE(terminal.script_finished());
}

// Cancel is the window's one button and has the cursor: Return presses it, as Escape does.
TEST_F(ProgressWindow, ReturnOnCancelStopsTheReport) {
    for (const int key : {NL, EXIT}) {
        rw_error_reset();
        terminal.press(key);
        rw_output_request request{.output = "r.txt", .overwrite = 1};
        EXPECT_EQ(report(request, {"a", "b", "c", "d", "e", "f"}), 0) << key;
        EXPECT_EQ(rw_error_lowest_class(), static_cast<int>(ErrorClass::end_report_quiet)) << key;
        EXPECT_EQ(read_file("r.txt"), "a") << key;
        EXPECT_TRUE(terminal.script_finished()) << key;
    }
}

}  // namespace
}  // namespace kov::test
