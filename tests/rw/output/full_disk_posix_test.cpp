// A disk that fills up: the output stops and says so. A file-size limit stands in for the full disk.
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <optional>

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
