// The tables that end most test reports, after the fields and areas of the report's screen.
#pragma once

#include <string>
#include <string_view>

namespace kov::test {

// A report `name` of one format, whose first Detail `detail` describes: its query and what it prints, then any
// groups and further Details.
inline std::string report_tables(std::string_view name, std::string_view detail) {
    return "[[report]]\nname = \"" + std::string(name) + "\"\n[[report.format]]\n[[report.format.detail]]\n" +
           std::string(detail);
}

// The field "cname" of ten characters at the start of line 0.
inline const std::string cname_field = "[[field]]\nname = \"cname\"\nline = 0\ncolumn = 0\nlength = 10\n";

// The area box "row" on line 1.
inline const std::string row_area = "[[box]]\ntype = \"area\"\nname = \"row\"\nline = 1\n";

// The box "row" on line 1 and such a report.
inline std::string row_area_report(std::string_view detail, std::string_view name = "r") {
    return row_area + report_tables(name, detail);
}

// The area box `area` on `line`, with any further keys of that box, and a report `name` that prints it once.
inline std::string area_once_report(std::string_view area, int line, std::string_view name,
                                    std::string_view box_keys = "") {
    return "[[box]]\ntype = \"area\"\nname = \"" + std::string(area) + "\"\nline = " + std::to_string(line) + "\n" +
           std::string(box_keys) +
           report_tables(name, "instance = true\nprint = [{area = \"" + std::string(area) + "\"}]\n");
}

}  // namespace kov::test
