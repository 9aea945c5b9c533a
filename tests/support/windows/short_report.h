// The report file "short" that the tests of the report windows run: one label line, "Short report".
#pragma once

#include <string>
#include <string_view>

namespace kov::test {

// `parameters` is the TOML list of the report's parameters (`["f"]` gives its one argument to the field "f"); empty
// for none.
inline std::string short_report(std::string_view parameters = "") {
    std::string toml = R"toml(
[[label]]
line = 0
column = 0
text = "Short report"
[[box]]
type = "area"
name = "all"
line = 1
[[report]]
name = "short"
)toml";
    if (!parameters.empty()) toml.append("parameters = ").append(parameters).append("\n");
    toml += R"toml([[report.format]]
[[report.format.detail]]
instance = true
print = [{area = "all"}]
)toml";
    return toml;
}

}  // namespace kov::test
