// The report file "turns": one line of text under Formats that say nothing of their page, or give it an orientation
// or a duplex mode, and the runs of its reports with and without the invocation's own choice.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>

#include "rw/report_fixture.h"

namespace kov::test {

// What the Format of a report of "turns" says of the page: its name in the file, and its keys.
struct FormatPage {
    const char* report;
    const char* keys;
};

inline constexpr std::array<FormatPage, 3> format_orientations{{
    {"unset", ""},
    {"portrait", "layout_orientation = 0\n"},
    {"landscape", "layout_orientation = 1\n"},
}};

inline constexpr std::array<FormatPage, 2> format_duplex_modes{{
    {"any_sides", ""},
    {"one_side", "duplex = 1\n"},
}};

// The invocation's choices of orientation.
inline constexpr std::array<const char*, 3> invocation_orientations{"", " portrait", " landscape"};

// Whether a page comes out in landscape: the Format's own orientation when it gives one, else the invocation's.
inline bool turned(const FormatPage& format, std::string_view invocation) {
    if (std::string_view(format.report) != "unset") return std::string_view(format.report) == "landscape";
    return invocation == " landscape";
}

class OrientedReports : public ReportTest {
protected:
    OrientedReports() {
        std::string source = R"toml(
[[label]]
line = 0
column = 0
text = "Turned"
[[box]]
type = "area"
name = "all"
line = 1
)toml";
        const auto add = [&source](const FormatPage& format) {
            source += std::string("[[report]]\nname = \"") + format.report + "\"\n[[report.format]]\n" + format.keys +
                      "[[report.format.detail]]\ninstance = true\nprint = [{area = \"all\"}]\n";
        };
        for (const FormatPage& format : format_orientations) add(format);
        for (const FormatPage& format : format_duplex_modes) add(format);
        define_report("turns", source);
    }

    // Runs the report of "turns" with the options to `file` in the scratch directory; the file's path.
    std::string run(std::string_view report, std::string_view options, const std::string& file) {
        const std::string path = directory.path() + "/" + file;
        const std::string invocation =
            "turns!" + std::string(report) + std::string(options) + " overwrite output=" + path;
        EXPECT_EQ(sm_rw_runreport(invocation.c_str()), 0) << invocation << "\n"
                                                          << (sm_rw_error_message() ? sm_rw_error_message() : "");
        return path;
    }
};

}  // namespace kov::test
