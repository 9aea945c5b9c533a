// What a report run or replay leaves in the temporary folder: nothing. Graphs travel as chart files there, spool
// files and print files wait there; every driver, a run that fails or stops midway, the viewer and printing
// remove theirs, counted in a temporary folder of the test's own.
#include <gmock/gmock.h>

#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <kov/keys.h>
#include <kov/screens.h>

#include "kovchart/devices/gif_encoder.h"
#include "kovpack/command_line.h"
#include "kpl/functions/rows.h"
#include "rw/drivers/pdf_driver.h"
#include "rw/metafile/metafile_reader.h"
#include "rw/pictures/pictures.h"
#include "rw/report_fixture.h"
#include "rw/viewer/print_settings.h"
#include "rw/viewer/report_menu.h"
#include "rw/viewer/viewer.h"
#include "rw/viewer/viewer_functions.h"
#include "rw/viewer/viewer_seam.h"
#include "support/paths.h"
#include "support/temporary_folder.h"

namespace kov::test {
namespace {

int charts_saved = 0;
int failing_row = 0;  // the row whose call answers `failing_answer`; 0 for none
int failing_answer = 0;
int rows_called = 0;
int failing_chart = 0;  // the chart whose saving runs out of memory; 0 for none

// The chart services as the chart window fills them, each writing a small file of its kind.
int save_chart(object_rec&, const std::string& file) {
    if (++charts_saved == failing_chart) throw std::bad_alloc();
    return replace_file(file, "saved chart") ? 0 : 1;
}
int export_chart(const std::string&, std::string_view format, const std::string& out) {
    return replace_file(out, std::string(format) + " of the chart") ? 0 : 1;
}
std::string blue_gif(int width, int height) {
    const std::vector<chart::Color> pixels(static_cast<size_t>(std::max(width, 1) * std::max(height, 1)), 0x0000ff);
    return chart::encode_gif(pixels, {.width = std::max(width, 1), .height = std::max(height, 1)});
}
int export_gif(const std::string&, int width, int height, bool, const std::string& out) {
    return replace_file(out, blue_gif(width, height)) ? 0 : 1;
}
int export_gif_map(const std::string&, const std::string& out, int width, int height, bool) {
    return replace_file(out, blue_gif(width, height)) ? 0 : 1;
}

// Exports that number the graphs they draw; the third gives nothing, as EPS by failing, as a picture by answering
// success all the same.
int exports = 0;
int numbered_eps(const std::string&, std::string_view, const std::string& out) {
    if (++exports == 3) return 1;
    return replace_file(out,
                        "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 150 862 2400 2438\n%%Creator: test\n"
                        "%%EndComments\n%%BeginProlog\n%%EndProlog\n% graph " +
                            std::to_string(exports) + "\nshowpage\n")
               ? 0
               : 1;
}
int numbered_gif(const std::string& chart, int width, int height, bool transparent, const std::string& out) {
    return ++exports == 3 ? 0 : export_gif(chart, width, height, transparent, out);
}

size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

// Answers the failing answer at the failing row, else 0.
int row_call() { return ++rows_called == failing_row ? failing_answer : 0; }

// A customer and a graph on each line, two lines to a page: three pages for five customers.
constexpr const char* graph_report = R"toml(
kpl = '''
proc at_row
    return row_call()
'''
[[field]]
name = "cname"
line = 0
column = 0
length = 10
xml_tag = "name"
[[box]]
name = "sales"
type = "chart"
line = 0
column = 12
lines = 1
columns = 10
[[box]]
type = "area"
name = "row"
line = 1
[[report]]
name = "graphs"
xml_tag = "customers"
[[report.format]]
[[report.format.detail]]
xml_tag = "customer"
query = "select cname from customers order by cname"
print = [{area = "row"}, {call = "at_row()"}]
)toml";
constexpr const char* small_pages = " lines=2 topmargin=0 bottommargin=0";
constexpr int graph_count = 5;

class TemporaryFiles : public ReportTest {
protected:
    TemporaryFiles() {
        install_kpl_functions({kpl_function("row_call()", row_call)});
        rw_pdf_library = dist_dir() + "/ThvPDF32.dll";
        rw_chart_hook = {.save = save_chart,
                         .export_file = export_chart,
                         .export_image = export_gif,
                         .export_image_map = export_gif_map};
        make_customers();
        define_report("graphs", graph_report);
        charts_saved = failing_row = failing_answer = rows_called = failing_chart = 0;
    }
    ~TemporaryFiles() override {
        while (current_screen && sm_close_screen() == 0) {
        }
        rw_chart_hook = {};
        rw_print_settings = {};
    }

    std::string path(std::string_view file) const { return directory.path() + "/" + std::string(file); }

    int run(const std::string& options) {
        rows_called = 0;
        return sm_rw_runreport(("graphs" + options).c_str());
    }

    // Printing goes as plain text to the spool command "lpr", given a print file.
    static void print_plain_text_through_lpr() {
        rw_print_settings.driver = rw_plain_text_printer;
        rw_print_settings.spool_command = "lpr";
        rw_print_settings.pipe_output = 0;
    }

    // The two roads of a print given the same options: a run of "graphs" on small pages, and a replay of the stored
    // `document`.
    struct Road {
        const char* what;
        std::function<int(const std::string& options)> print;
    };
    std::vector<Road> roads(const std::string& document) {
        return {
            {"a run", [this](const std::string& options) { return run(options + small_pages); }},
            {"a stored document",
             [document](const std::string& options) {
                 return sm_rw_play_metafile(("\"" + document + "\"" + options).c_str());
             }},
        };
    }

    // The stored document, its graphs embedded.
    std::string stored() {
        const std::string document = path("graphs.rwm");
        EXPECT_EQ(run(" driver=rwmetafile overwrite output=" + document + small_pages), 0)
            << (sm_rw_error_message() ? sm_rw_error_message() : "");
        return document;
    }

    // A printing device file whose own spool command is "print-it --now", packed beside the test's files.
    std::string spooling_device() {
        const std::string device = path("lp.dev");
        EXPECT_TRUE(replace_file(path("lp.toml"), "spool = \"print-it --now\"\n"));
        const std::vector<std::string> packing{"device", device, path("lp.toml")};
        EXPECT_EQ(pack::run_command_line(packing).errors, "");
        return device;
    }

    const TemporaryFolder temporary{path("tmp")};
};

using testing::IsEmpty;

TEST_F(TemporaryFiles, AStoredDocumentHoldsEveryGraph) {
    const std::string document = stored();
    EXPECT_EQ(charts_saved, graph_count);
    EXPECT_THAT(temporary.files(), IsEmpty()) << "the metafile takes each chart file in";
    auto reader = rw_metafile_reader::open(document);
    ASSERT_NE(reader, nullptr);
    int embedded = 0;
    for (int page = 1; page <= reader->page_count(); ++page) {
        reader->goto_page(PageSeek::absolute, page);
        reader->page_walk([&](MetaRecord, const rw_metafile_page*, rw_metafile_object* object) {
            if (const rw_file_data* graph = object ? object->item->file() : nullptr)
                embedded += file_exists(graph->chart.path()) && graph->size > 0;
            return 0;
        });
    }
    EXPECT_EQ(reader->page_count(), 3);
    EXPECT_EQ(embedded, graph_count);
    EXPECT_THAT(temporary.files(), IsEmpty()) << "each graph read out goes with its item";
}

// Every driver, run directly and replayed from a stored document, whole or for a page of it, and through a spool
// file where the driver writes one. XML output lays out no graphs, but gets them in a replay.
TEST_F(TemporaryFiles, NoDriverLeavesAGraphOrASpoolFileBehind) {
    struct Case {
        const char* driver;
        const char* output;
        bool spools;
    };
    const Case cases[] = {
        {"text", "out.txt", true},        {"csv", "out.csv", true},    {"postscript", "out.ps", true},
        {"pdf", "out.pdf", true},         {"html", "out.html", false}, {"xml", "out.xml", false},
        {"rwmetafile", "out.rwm", false},
    };
    const std::string document = stored();
    for (const Case& c : cases) {
        const std::string to = std::string(" driver=") + c.driver + " overwrite";
        const std::string output = to + " output=" + path(c.output);
        std::vector<std::string> ways = {"run", "run of page 2", "replay", "replay of page 3"};
        if (c.spools) ways.push_back("run through a spool file");
        for (const std::string& way : ways) {
            charts_saved = 0;
            int result = -1;
            if (way == "run") {
                result = run(output + small_pages);
            } else if (way == "run of page 2") {
                result = run(output + small_pages + " frompage=2 topage=2");
            } else if (way == "replay") {
                result = sm_rw_play_metafile(("\"" + document + "\"" + output).c_str());
            } else if (way == "replay of page 3") {
                result = sm_rw_play_metafile(("\"" + document + "\"" + output + " frompage=3 topage=3").c_str());
            } else {
                result = run(to + " spool=" + path("spooled") + small_pages);
            }
            EXPECT_EQ(result, 0) << c.driver << ", " << way << ": "
                                 << (sm_rw_error_message() ? sm_rw_error_message() : "");
            if (way.starts_with("run")) {
                EXPECT_EQ(charts_saved, c.driver == std::string_view("xml") ? 0 : graph_count)
                    << c.driver << ", " << way;
            }
            EXPECT_THAT(temporary.files(), IsEmpty()) << c.driver << ", " << way;
        }
        EXPECT_TRUE(file_exists(path(c.output))) << c.driver;
    }
}

// PostScript and PDF take each graph of a document through one file of their own: a graph whose export gives
// nothing is left out, and the graph before it does not show in its place.
TEST_F(TemporaryFiles, AGraphWhoseExportGivesNothingIsLeftOut) {
    rw_chart_hook.export_file = numbered_eps;
    rw_chart_hook.export_image = numbered_gif;
    exports = 0;
    ASSERT_EQ(run(" driver=postscript overwrite output=" + path("out.ps") + small_pages), 0);
    const std::string ps = read_file(path("out.ps")).value_or("");
    for (int graph = 1; graph <= graph_count; ++graph)
        EXPECT_EQ(count(ps, "% graph " + std::to_string(graph) + "\n"), graph == 3 ? 0u : 1u) << "graph " << graph;
    exports = 0;
    ASSERT_EQ(run(" driver=pdf overwrite output=" + path("out.pdf") + small_pages), 0);
    EXPECT_EQ(count(read_file(path("out.pdf")).value_or(""), "/Subtype /Image"), graph_count - 1u);
    EXPECT_THAT(temporary.files(), IsEmpty());
}

TEST_F(TemporaryFiles, ARunThatFailsOrStopsMidwayLeavesNone) {
    struct Case {
        int answer;  // of the third row's call
        int result;
        const char* meaning;
    };
    const Case cases[] = {{9, -1, "fails"}, {5, 0, "stops everything"}, {3, 0, "ends the Detail"}};
    // A spool file only where the driver writes one: a metafile without a file name is a viewed run's.
    const std::vector<std::pair<std::string, std::vector<const char*>>> drivers = {
        {"text", {" output=", " spool="}}, {"csv", {" output=", " spool="}}, {"postscript", {" output=", " spool="}},
        {"pdf", {" output=", " spool="}},  {"html", {" output="}},           {"xml", {" output="}},
        {"rwmetafile", {" output="}},
    };
    for (const auto& [driver, outputs] : drivers) {
        for (const Case& c : cases) {
            for (const char* output : outputs) {
                failing_row = 3;
                failing_answer = c.answer;
                charts_saved = 0;
                EXPECT_EQ(run(" driver=" + driver + " overwrite" + output + path("out") + small_pages), c.result)
                    << driver << output << " " << c.meaning;
                EXPECT_EQ(charts_saved, driver == "xml" ? 0 : 3) << driver << " " << c.meaning;
                EXPECT_THAT(temporary.files(), IsEmpty()) << driver << output << " " << c.meaning;
            }
        }
    }
}

// Memory that runs out midway (here while the third graph is saved) fails the run as any error does: its output
// closes, a named file stays as far as it was written, and nothing is left in the temporary folder.
TEST_F(TemporaryFiles, ARunThatRunsOutOfMemoryMidwayClosesItsOutput) {
    const std::vector<std::pair<std::string, std::vector<const char*>>> drivers = {
        {"text", {" output=", " spool="}}, {"postscript", {" output=", " spool="}},
        {"pdf", {" output=", " spool="}},  {"html", {" output="}},
        {"rwmetafile", {" output="}},
    };
    for (const auto& [driver, outputs] : drivers) {
        for (const char* output : outputs) {
            SCOPED_TRACE(driver + output);
            failing_chart = 3;
            charts_saved = 0;
            EXPECT_EQ(run(" driver=" + driver + " overwrite" + output + path("out") + small_pages), -1);
            EXPECT_THAT(sm_rw_error_message() ? sm_rw_error_message() : "", testing::HasSubstr("Insufficient memory"));
            EXPECT_EQ(charts_saved, 3);
            EXPECT_THAT(temporary.files(), IsEmpty());
        }
    }
}

// A viewed run that fails or runs out of memory midway takes its viewer and its output with it, and the windows are
// as they were before it; one that stops everything leaves the viewer with the pages written.
TEST_F(TemporaryFiles, AViewedRunThatEndsMidwayLetsItsOutputGo) {
    struct Case {
        int answer;
        int chart;
        int result;
        bool viewer_stays;
        const char* meaning;
    };
    const Case cases[] = {
        {9, 0, -1, false, "fails"}, {0, 3, -1, false, "runs out of memory"}, {5, 0, 0, true, "stops everything"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.meaning);
        const int windows = sm_wcount();
        failing_row = 3;
        failing_answer = c.answer;
        failing_chart = c.chart;
        charts_saved = 0;
        EXPECT_EQ(run(std::string(" view") + small_pages), c.result);
        const rw_viewer_view view = rw_viewer_current();
        EXPECT_EQ(view.title_suffix, "") << "the run is over";
        EXPECT_FALSE(view.window_parked);
        EXPECT_EQ(sm_wcount(), windows + (c.viewer_stays ? 1 : 0));
        if (c.viewer_stays) {
            EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
        }
        EXPECT_THAT(temporary.files(), IsEmpty());
        while (sm_keyhit(0)) sm_getkey();
    }
}

// The character presenter shows a graph as a box, its chart file gone at once; a live run whose viewer closes
// early stops, and what it had made goes with it.
TEST_F(TemporaryFiles, TheViewerKeepsNoGraphOfAPageItShowed) {
    const std::string document = stored();
    terminal.press(SPGU).then([&] { EXPECT_THAT(temporary.files(), IsEmpty()) << "page 1"; });
    terminal.press(SPGU).then([&] { EXPECT_THAT(temporary.files(), IsEmpty()) << "page 2"; });
    terminal.press(EXIT);
    ASSERT_EQ(sm_rw_play_metafile(("\"" + document + "\" view").c_str()), 0);
    rw_modal_loop();
    EXPECT_TRUE(terminal.script_finished());
    EXPECT_THAT(temporary.files(), IsEmpty()) << "stored document";

    terminal.press(EXIT);
    EXPECT_EQ(run(std::string(" view") + small_pages), 0);
    EXPECT_EQ(rw_viewer_current().last_page, 0);
    EXPECT_THAT(temporary.files(), IsEmpty()) << "live run closed early";
    while (sm_keyhit(0)) sm_getkey();

    EXPECT_EQ(run(std::string(" view") + small_pages), 0);
    EXPECT_EQ(rw_viewer_current().last_page, 3);
    EXPECT_THAT(temporary.files(), testing::SizeIs(1)) << "the live document, held by its viewer";
    EXPECT_EQ(sm_rw_view_menu("file_exit"), 0);
    EXPECT_THAT(temporary.files(), IsEmpty()) << "the live document goes with its viewer";
}

// Printing through the spool command writes a print file of its own, which goes once the command has it, or at
// once when the printing device cannot open. Output meant for the command's pipe goes the same way.
TEST_F(TemporaryFiles, PrintingRemovesItsPrintFile) {
    const std::string document = stored();
    rw_print_settings.driver = rw_plain_text_printer;
    rw_print_settings.spool_command = "lpr -P office";
    for (const int pipe : {0, 1}) {
        SCOPED_TRACE(pipe ? "through the pipe" : "through a file");
        rw_print_settings.pipe_output = pipe;
        rw_print_settings.device_file.reset();
        terminal.commands.clear();
        EXPECT_EQ(sm_rw_play_metafile(("\"" + document + "\" print").c_str()), 0);
        EXPECT_EQ(run(std::string(" print") + small_pages), 0) << (sm_rw_error_message() ? sm_rw_error_message() : "");
        ASSERT_EQ(terminal.commands.size(), 2u);
        EXPECT_THAT(terminal.commands[1], testing::StartsWith("lpr -P office "));
        EXPECT_THAT(temporary.files(), IsEmpty()) << "printed";

        rw_print_settings.device_file = path("missing.dev");
        EXPECT_EQ(sm_rw_play_metafile(("\"" + document + "\" print").c_str()), -1);
        EXPECT_NE(run(std::string(" print") + small_pages), 0);
        EXPECT_THAT(temporary.files(), IsEmpty()) << "a printing device that cannot open";
    }
}

// Printing with neither a spool command nor a spool file goes where the printing device file sends it, whether its
// output was meant for a pipe or not; with nowhere to send it the print fails and says so, where a print file that
// nothing reads would have printed nothing.
TEST_F(TemporaryFiles, PrintingWithoutASpoolCommandGoesWhereTheDeviceFileSends) {
    const std::string document = stored();
    const std::string device = spooling_device();
    ASSERT_FALSE(HasFailure());
    rw_print_settings.driver = rw_plain_text_printer;
    const auto print_both = [&] {
        return std::pair{sm_rw_play_metafile(("\"" + document + "\" print").c_str()),
                         run(std::string(" print") + small_pages)};
    };
    for (const int pipe : {1, 0}) {
        SCOPED_TRACE(pipe ? "through the pipe" : "through a file");
        rw_print_settings.pipe_output = pipe;
        rw_print_settings.device_file = device;
        terminal.commands.clear();
        EXPECT_EQ(print_both(), std::pair(0, 0)) << (sm_rw_error_message() ? sm_rw_error_message() : "");
        ASSERT_EQ(terminal.commands.size(), 2u);
        for (const std::string& command : terminal.commands)
            EXPECT_THAT(command, testing::StartsWith("print-it --now ")) << "the device file's spool command";
        EXPECT_THAT(temporary.files(), IsEmpty());

        rw_print_settings.device_file.reset();
        messages.clear();
        EXPECT_EQ(print_both(), std::pair(-1, -1));
        EXPECT_EQ(terminal.commands.size(), 2u) << "nothing more spooled";
        EXPECT_THAT(messages, testing::Each(testing::HasSubstr("No output file, SPOOL device capability")));
        EXPECT_THAT(messages, testing::SizeIs(2));
        EXPECT_THAT(temporary.files(), IsEmpty());
    }
}

// The spool file receives the printed output where it does not go through the pipe, and stays for the user. Printing
// through the pipe leaves it alone, whether the spool command, the device file's command or nothing takes the output.
TEST_F(TemporaryFiles, TheSpoolFileServesOnlyPrintingWithoutThePipe) {
    const std::string document = stored();
    const std::string device = spooling_device();
    ASSERT_FALSE(HasFailure());
    rw_print_settings.driver = rw_plain_text_printer;
    const std::string spooled = path("spooled.txt");
    rw_print_settings.spool_file = spooled;
    struct Case {
        int pipe;
        const char* spool_command;  // none when null
        bool device_file;           // with a spool command of its own
        int result;
        const char* command;  // that receives each job, none when null
        bool spool_file_written;
    };
    const Case cases[] = {
        {0, "lpr -P office", false, 0, "lpr -P office ", true},
        {0, nullptr, true, 0, nullptr, true},
        {1, "lpr -P office", true, 0, "lpr -P office ", false},
        {1, nullptr, true, 0, "print-it --now ", false},
        {1, nullptr, false, -1, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pipe " << c.pipe << ", spool command "
                                        << (c.spool_command ? c.spool_command : "none") << ", device file "
                                        << c.device_file);
        ASSERT_TRUE(replace_file(spooled, "the user's"));
        rw_print_settings.pipe_output = c.pipe;
        rw_print_settings.spool_command.reset();
        if (c.spool_command) rw_print_settings.spool_command.emplace(c.spool_command);
        rw_print_settings.device_file.reset();
        if (c.device_file) rw_print_settings.device_file.emplace(device);
        terminal.commands.clear();
        messages.clear();
        const std::pair printed{sm_rw_play_metafile(("\"" + document + "\" print").c_str()),
                                run(std::string(" print") + small_pages)};
        EXPECT_EQ(printed, std::pair(c.result, c.result)) << (sm_rw_error_message() ? sm_rw_error_message() : "");
        if (c.command) {
            EXPECT_THAT(terminal.commands, testing::SizeIs(2));
            EXPECT_THAT(terminal.commands, testing::Each(testing::StartsWith(c.command)));
        } else {
            EXPECT_THAT(terminal.commands, IsEmpty());
        }
        if (c.result != 0) {
            EXPECT_THAT(messages, testing::Each(testing::HasSubstr("No output file, SPOOL")));
        }
        const std::string kept = read_file(spooled).value_or("");
        if (c.spool_file_written) {
            EXPECT_THAT(kept, testing::HasSubstr("Anna"));
        } else {
            EXPECT_EQ(kept, "the user's");
        }
        EXPECT_THAT(temporary.files(), IsEmpty());
    }
}

// A printed run whose KPL prints another report before its own output has closed: each job is spooled once, with a
// print file of its own, and neither file stays.
TEST_F(TemporaryFiles, APrintedRunThatPrintsAnotherSpoolsEachJobOnce) {
    const auto names = [](const std::string& at_anna) {
        return "kpl = '''\nproc at_row\n    if cname == \"Anna\"\n    {\n        " + at_anna +
               "\n    }\n    return 0\n'''\n" + cname_field +
               row_area_report(
                   "query = \"select cname from customers order by cname\"\nprint = [{area = \"row\"}, "
                   "{call = \"at_row()\"}]\n",
                   "names");
    };
    define_report("inner", names("@app()->title = \"inner\""));
    define_report("outer", names("call sm_rw_runreport(\"inner print\")"));
    print_plain_text_through_lpr();
    terminal.commands.clear();
    EXPECT_EQ(sm_rw_runreport((std::string("outer print") + small_pages).c_str()), 0);
    ASSERT_EQ(terminal.commands.size(), 2u);
    EXPECT_NE(terminal.commands[0], terminal.commands[1]);
    EXPECT_THAT(temporary.files(), IsEmpty());
}

// A subreport printed from a run to a file is a job of its own, spooled once, apart from its report's file; a
// subreport with no output of its own prints on its report's page.
TEST_F(TemporaryFiles, APrintedSubreportIsAJobOfItsOwn) {
    define_report("both", std::string("[[label]]\ntext = \"outer\"\nline = 0\ncolumn = 0\n"
                                      "[[box]]\ntype = \"area\"\nname = \"outer\"\nline = 1\n"
                                      "[[label]]\ntext = \"inner\"\nline = 2\ncolumn = 0\n"
                                      "[[box]]\ntype = \"area\"\nname = \"inner\"\nline = 3\n") +
                              report_tables("root",
                                            "instance = true\nprint = [{area = \"outer\"}, {subreport = "
                                            "\"both!sub print\"}, {subreport = \"both!sub\"}]\n") +
                              report_tables("sub", "instance = true\nprint = [{area = \"inner\"}]\n"));
    print_plain_text_through_lpr();
    terminal.commands.clear();
    const std::string file = path("root.txt");
    EXPECT_EQ(sm_rw_runreport(("both!root overwrite driver=text output=" + file).c_str()), 0);
    EXPECT_EQ(terminal.commands.size(), 1u);
    EXPECT_EQ(read_file(file).value_or("<none>"), "outer\r\ninner\r\n");
    EXPECT_THAT(temporary.files(), IsEmpty());
}

// Print and printtofile together print to the file the user names, as the print dialog's print to file does: for a run
// as for a stored document. The file holds the output, the spool command gets nothing and no print file is left.
TEST_F(TemporaryFiles, PrintAndPrintToFileTogetherPrintToTheFileNamed) {
    const std::string document = stored();
    print_plain_text_through_lpr();
    const std::string named = path("printed.txt");
    struct Case {
        const char* what;
        std::function<int()> print;
    };
    const Case cases[] = {
        {"a run", [this] { return run(std::string(" print printtofile") + small_pages); }},
        {"a stored document",
         [&document] { return sm_rw_play_metafile(("\"" + document + "\" printtofile print").c_str()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(named);
        terminal.commands.clear();
        messages.clear();
        // The output file screen asks for the file.
        terminal.type(named).press(XMIT);
        EXPECT_EQ(c.print(), 0) << (sm_rw_error_message() ? sm_rw_error_message() : "");
        EXPECT_TRUE(terminal.script_finished());
        const std::string printed = read_file(named).value_or("<none>");
        EXPECT_THAT(printed, testing::HasSubstr("Anna"));
        EXPECT_THAT(printed, testing::HasSubstr("Emil"));
        EXPECT_THAT(terminal.commands, IsEmpty());
        EXPECT_THAT(messages, IsEmpty());
        EXPECT_THAT(temporary.files(), IsEmpty());
    }
}

// A run or a stored document printed to a file whose user cancels the file's screen, or will not have the file named
// overwritten, prints nothing and ends quietly; so does one whose output file the user will not have overwritten.
TEST_F(TemporaryFiles, APrintToFileTheUserCancelsEndsQuietly) {
    const std::string document = stored();
    print_plain_text_through_lpr();
    const std::string kept = path("kept.txt");
    ASSERT_TRUE(replace_file(kept, "kept"));
    struct Case {
        const char* what;
        std::string options;
        std::function<void()> user;
    };
    const Case cases[] = {
        {"the file's screen cancelled", " printtofile", [this] { terminal.press(EXIT); }},
        {"the file's screen cancelled", " print printtofile", [this] { terminal.press(EXIT); }},
        {"the file named not overwritten", " printtofile", [&] { terminal.type(kept).press(XMIT).press(EXIT); }},
        {"the file named not overwritten", " print printtofile", [&] { terminal.type(kept).press(XMIT).press(EXIT); }},
        {"the output file not overwritten", " driver=text output=" + kept, [this] { terminal.press(EXIT); }},
    };
    for (const Road& road : roads(document)) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road.what) + ", " + c.what + " with" + c.options);
            messages.clear();
            terminal.commands.clear();
            c.user();
            EXPECT_EQ(road.print(c.options), 0);
            EXPECT_TRUE(terminal.script_finished());
            EXPECT_THAT(messages, IsEmpty());
            EXPECT_EQ(read_file(kept).value_or("<none>"), "kept");
            EXPECT_THAT(terminal.commands, IsEmpty());
            EXPECT_THAT(temporary.files(), IsEmpty());
        }
    }
}

// A print to a file that cannot be written, whether run or stored, fails and says why, also right after a print the
// user cancelled.
TEST_F(TemporaryFiles, APrintToAFileThatCannotBeWrittenFailsAndSaysSo) {
    const std::string document = stored();
    print_plain_text_through_lpr();
    const std::string unwritable = path("no such folder/printed.txt");
    struct Case {
        std::string options;
        std::function<void()> user;
        const char* message;
    };
    std::vector<Case> cases = {
        {" printtofile", [&] { terminal.type(unwritable).press(XMIT); }, "Cannot create file for output."},
        {" print printtofile", [&] { terminal.type(unwritable).press(XMIT); }, "Cannot create file for output."},
    };
#ifndef _WIN32
    // A disk that is full: the overwrite of the device is confirmed.
    cases.push_back(
        {" printtofile", [this] { terminal.type("/dev/full").press(XMIT).press('y'); }, "Error writing file."});
    cases.push_back({" driver=text overwrite output=/dev/full", [] {}, "Error writing file."});
#endif
    for (const Road& road : roads(document)) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(road.what) + " with" + c.options);
            terminal.press(EXIT);
            EXPECT_EQ(road.print(" printtofile"), 0) << "cancelled";
            messages.clear();
            c.user();
            EXPECT_EQ(road.print(c.options), -1);
            EXPECT_TRUE(terminal.script_finished());
            EXPECT_THAT(messages, testing::ElementsAre(testing::HasSubstr(c.message)));
            EXPECT_THAT(terminal.commands, IsEmpty());
        }
    }
}

// A viewed run asked to print as well keeps the document it names: that is no print file for the spool command.
TEST_F(TemporaryFiles, AViewedRunAskedToPrintKeepsItsDocument) {
    print_plain_text_through_lpr();
    terminal.commands.clear();
    const std::string named = path("named.rwm");
    EXPECT_EQ(run(" view print output=" + named + small_pages), 0);
    EXPECT_THAT(terminal.commands, IsEmpty());
    EXPECT_NE(rw_metafile_reader::open(named), nullptr);
}

}  // namespace
}  // namespace kov::test
