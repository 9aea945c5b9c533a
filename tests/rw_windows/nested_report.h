// The report file "both" of the tests of a subreport that prints to an output of its own.
#pragma once

#include <string>
#include <string_view>

#include "rw/report_tables.h"

namespace kov::test {

// Its report "root" prints "outer words", then runs its report "sub" with `subreport` (the driver, printer or file
// that the invocation names), which prints "inner words"; with `then_after`, "root" goes on to print "after words".
// Each text stands on a line of its own.
inline std::string nested_report_file(std::string_view subreport, bool then_after = false) {
    std::string areas = R"toml(
[[label]]
text = "outer words"
line = 0
column = 0
[[box]]
type = "area"
name = "outer"
line = 1
[[label]]
text = "inner words"
line = 2
column = 0
[[box]]
type = "area"
name = "inner"
line = 3
)toml";
    std::string printed =
        "instance = true\nprint = [{area = \"outer\"}, {subreport = \"both!sub " + std::string(subreport) + "\"}";
    if (then_after) {
        areas += R"toml([[label]]
text = "after words"
line = 4
column = 0
[[box]]
type = "area"
name = "after"
line = 5
)toml";
        printed += ", {area = \"after\"}";
    }
    return areas + report_tables("root", printed + "]\n") +
           report_tables("sub", "instance = true\nprint = [{area = \"inner\"}]\n");
}

}  // namespace kov::test
