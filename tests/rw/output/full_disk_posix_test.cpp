// A disk that fills up: the output stops and says so. A file-size limit stands in for the full disk.
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/messages.h"
#include "runtime/scope_guard.h"
#include "rw/drivers/pdf_driver.h"
#include "rw/output/destinations.h"
#include "support/paths.h"

namespace kov::test {
namespace {

TEST_F(Destinations, AFullDiskIsAnErrorNotASuccess) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{512, limit.rlim_max};
    rw_pdf_library = dist_dir() + "/ThvPDF32.dll";
    for (std::string_view driver : {"text", "csv", "rwmetafile", "pdf", "postscript", "html"}) {
        rw_error_reset();
        rw_output_request request{.driver = std::string(driver), .output = "r.out", .overwrite = 1};
        rw_layout_parse(request.layout, -1, -1, "100 x 100", "0", "0", "0", "0");
        setrlimit(RLIMIT_FSIZE, &small);
        std::initializer_list<std::string_view> lines = {
            "a line of a report that does not fit on the disk, a line of a report that does not fit",
            "a line of a report that does not fit on the disk, a line of a report that does not fit",
            "a line of a report that does not fit on the disk, a line of a report that does not fit",
            "a line of a report that does not fit on the disk, a line of a report that does not fit",
            "a line of a report that does not fit on the disk, a line of a report that does not fit",
            "a line of a report that does not fit on the disk, a line of a report that does not fit",
            "a line of a report that does not fit on the disk, a line of a report that does not fit"};
        const int result = report(request, lines);
        setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_EQ(result, 1) << driver;
        EXPECT_EQ(rw_error_lowest_class(), 1) << driver;
        EXPECT_THAT(last_error(), testing::HasSubstr("Error writing file.")) << driver;
        EXPECT_THAT(last_error(), testing::HasSubstr("r.out")) << driver;
    }
}

// A document that does not fit where it was to replace one leaves the old one whole, and nothing beside it, also while
// the error is shown; with room it takes the old one's place. So does a file of more than one name, for every name.
TEST_F(Destinations, APdfThatDoesNotFitKeepsTheDocumentItWasToReplace) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    rw_pdf_library = dist_dir() + "/ThvPDF32.dll";
    static size_t files = 0;
    static std::vector<size_t> files_while_shown;
    static void (*show)(Report, std::string_view) = nullptr;
    show = rt_reporter;
    const ScopedValue<void (*)(Report, std::string_view)> looking(rt_reporter, [](Report how, std::string_view text) {
        files_while_shown.push_back(read_directory(".")->size());
        if (show) show(how, text);
    });
    const std::string_view line = "a line of a report that does not fit on the disk, a line that does not fit";
    for (const bool several_names : {false, true}) {
        ScratchDirectory::write("r.pdf", "last week's document");
        if (several_names) std::filesystem::create_hard_link("r.pdf", "other_name.pdf");
        files = read_directory(".")->size();
        for (const bool room : {false, true}) {
            files_while_shown.clear();
            rw_error_reset();
            rw_output_request request{.driver = "pdf", .output = "r.pdf", .overwrite = 1};
            rw_layout_parse(request.layout, -1, -1, "100 x 100", "0", "0", "0", "0");
            const rlimit small{512, limit.rlim_max};
            if (!room) setrlimit(RLIMIT_FSIZE, &small);
            const int result = report(request, {line, line, line, line, line, line, line, line});
            setrlimit(RLIMIT_FSIZE, &limit);
            EXPECT_EQ(result, room ? 0 : 1) << several_names << room;
            EXPECT_EQ(read_directory(".")->size(), files) << several_names << room << ": nothing is left beside it";
            const std::string other = several_names ? "other_name.pdf" : "r.pdf";
            if (room) {
                EXPECT_THAT(read_file("r.pdf").value_or(""), testing::StartsWith("%PDF")) << several_names;
                EXPECT_EQ(read_file(other), read_file("r.pdf")) << several_names;
            } else {
                EXPECT_EQ(read_file("r.pdf"), "last week's document") << several_names;
                EXPECT_EQ(read_file(other), "last week's document") << several_names;
                EXPECT_THAT(files_while_shown, testing::Not(testing::IsEmpty())) << several_names;
                EXPECT_THAT(files_while_shown, testing::Each(files)) << several_names;
            }
        }
    }
}

// An output that does not fit where it was to replace a file leaves that file's bytes whole, and nothing beside it,
// whatever its driver; with room its output takes the old one's place. One that appends adds to the old bytes where
// they stand, and one that does not fit leaves them exactly as they were, with the file's time, also under each name
// of a file that has two, and also for an old file larger than the room the output needs.
TEST_F(Destinations, AnOutputThatDoesNotFitKeepsTheFileItWasToReplace) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const ScopedValue plugin(rw_pdf_library, dist_dir() + "/ThvPDF32.dll");
    const rw_xml_info root{.tag = "rows"};
    const rw_xml_info row{.tag = "row"};
    // Rows of a report, tagged for the XML driver, which the others leave untagged.
    const auto run = [&](const char* driver, const char* output, bool append) {
        rw_output_request request{
            .driver = driver, .output = output, .overwrite = append ? -1 : 1, .append = append ? 1 : -1};
        rw_layout_parse(request.layout, -1, -1, "100 x 100", "0", "0", "0", "0");
        rw_output_rec* out = rw_output_open(nullptr, request);
        if (!out) return -1;
        engine.output = out;
        rw_output_enter_report(out, 1);
        rw_output_operation(out, const_cast<rw_xml_info*>(&root), DriverOp::subreport);
        for (int i = 0; i < 150; ++i) {
            rw_item_ptr item = text_item(0, "a row of the report, row " + std::to_string(i) + ", that fills the disk");
            item->xml = &row;
            rw_output_put_item(out, std::move(item));
            rw_output_line(out, nullptr, 100);
        }
        rw_output_finish(out);
        rw_output_enter_report(out, 0);
        return rw_output_close(out);
    };
    // A PostScript document names the second it was made in.
    const auto undated = [](const std::string& document) {
        return std::regex_replace(document, std::regex("%%CreationDate: [^\n]*"), "");
    };
    struct Case {
        const char* driver;
        bool append;
        size_t old_size = 0;  // beyond the line of last week's output
        bool two_names = false;
    };
    const Case cases[] = {{"text", false},
                          {"csv", false},
                          {"postscript", false},
                          {"html", false},
                          {"xml", false},
                          {"rwmetafile", false},
                          {"pdf", false},
                          {"text", true},
                          {"csv", true},
                          {"postscript", true},
                          {"text", true, 65536},
                          {"text", true, 0, true},
                          {"csv", true, 65536, true}};
    constexpr rlim_t room_left = 2048;
    const auto last_week = std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 7);
    for (const Case& test : cases) {
        SCOPED_TRACE(std::string(test.driver) + (test.append ? ", appending" : "") +
                     (test.old_size ? " to a large file" : "") + (test.two_names ? " of two names" : ""));
        std::filesystem::remove("other_name.out");
        const std::string old = "last week's output\r\n" + std::string(test.old_size, 'x');
        ScratchDirectory::write("r.out", old);
        std::filesystem::last_write_time("r.out", last_week);
        if (test.two_names) std::filesystem::create_hard_link("r.out", "other_name.out");
        // What the run writes on its own.
        ASSERT_EQ(run(test.driver, "alone.out", false), 0) << last_error();
        const std::string alone = read_file("alone.out").value_or("");
        std::filesystem::remove("alone.out");
        const size_t files = read_directory(".")->size();
        for (const bool room : {false, true}) {
            rw_error_reset();
            const rlimit small{old.size() + room_left, limit.rlim_max};
            if (!room) setrlimit(RLIMIT_FSIZE, &small);
            const int result = run(test.driver, "r.out", test.append);
            setrlimit(RLIMIT_FSIZE, &limit);
            EXPECT_EQ(read_directory(".")->size(), files) << room << ": nothing is left beside it";
            const std::string now = read_file("r.out").value_or("<none>");
            if (test.two_names) {
                EXPECT_EQ(read_file("other_name.out").value_or("<none>"), now) << room;
            }
            if (!room) {
                EXPECT_NE(result, 0);
                EXPECT_THAT(last_error(), testing::HasSubstr("Error writing file."));
                EXPECT_EQ(now, old) << "the old file stays whole";
                if (test.append) {
                    EXPECT_EQ(std::filesystem::last_write_time("r.out"), last_week);
                }
                continue;
            }
            EXPECT_EQ(result, 0) << last_error();
            EXPECT_GT(now.size(), old.size() + room_left) << "it would not have fitted";
            if (test.append) {
                EXPECT_EQ(now.substr(0, old.size()), old);
                EXPECT_EQ(undated(now.substr(old.size())), undated(alone)) << "it adds what it writes alone";
            }
        }
    }
}

// A live file, kept in a temporary folder of the test's own: a disk with no room for its first bytes fails the open,
// one that fills up fails a page; either way the run says so and nothing is left behind.
TEST_F(Destinations, ALiveFileThatCannotBeWrittenLeavesNothingBehind) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const std::string temporary = scratch.path() + "/tmp";
    std::filesystem::create_directory(temporary);
    const char* const before = std::getenv("TMP");
    const std::optional<std::string> saved = before ? std::optional<std::string>(before) : std::nullopt;
    setenv("TMP", temporary.c_str(), 1);
    const ScopeExit restore([&] { saved ? setenv("TMP", saved->c_str(), 1) : unsetenv("TMP"); });
    for (const rlim_t room : {0, 512}) {
        rw_error_reset();
        rw_error_clear_last_text();
        rw_output_request request{.driver = "rwmetafile"};
        rw_layout_parse(request.layout, -1, -1, "100 x 2", "0", "0", "0", "0");
        const rlimit small{room, limit.rlim_max};
        setrlimit(RLIMIT_FSIZE, &small);
        const std::string_view line = "a line of a report that does not fit on the disk, a line that does not fit";
        const int result = report(request, {line, line, line, line, line, line, line, line});
        setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_NE(result, 0) << room;
        EXPECT_THAT(last_error(), testing::HasSubstr("Error writing file.")) << room;
        EXPECT_EQ(read_directory(temporary)->size(), 2u) << room << ": only . and ..";
    }
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

TEST_F(Destinations, XmlThatCannotBeWrittenWholeIsRemoved) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{512, limit.rlim_max};
    rw_output_request request{.driver = "xml", .output = "r.xml", .overwrite = 1};
    rw_layout_parse(request.layout, -1, -1, "100 x 100", "0", "0", "0", "0");
    rw_output_rec* out = rw_output_open(nullptr, request);
    ASSERT_NE(out, nullptr);
    engine.output = out;
    rw_output_enter_report(out, 1);
    const rw_xml_info root{.tag = "rows"};
    const rw_xml_info row{.tag = "row"};
    rw_output_operation(out, const_cast<rw_xml_info*>(&root), DriverOp::subreport);
    setrlimit(RLIMIT_FSIZE, &small);
    for (int i = 0; i < 100; ++i) {
        auto item = text_item(0, "a row of the report that the disk has no room for");
        item->xml = &row;
        rw_output_put_item(out, std::move(item));
        rw_output_line(out, nullptr, 100);
    }
    rw_output_enter_report(out, 0);
    const int result = rw_output_close(out);
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_EQ(result, 1);
    EXPECT_THAT(last_error(), testing::HasSubstr("Error writing file."));
    EXPECT_FALSE(file_exists("r.xml"));
}

}  // namespace
}  // namespace kov::test
