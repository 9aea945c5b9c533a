// A disk that fills up: the output stops and says so. A file-size limit stands in for the full disk.
#include <gmock/gmock.h>
#include <sys/resource.h>

#include <csignal>

#include "rw/output/destinations.h"

namespace kov::test {
namespace {

TEST_F(Destinations, AFullDiskIsAnErrorNotASuccess) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit{};
    getrlimit(RLIMIT_FSIZE, &limit);
    const rlimit small{512, limit.rlim_max};
    for (std::string_view driver : {"text", "csv", "rwmetafile"}) {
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

}  // namespace
}  // namespace kov::test
