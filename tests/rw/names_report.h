// A report "names" that prints each customer's name on a line of its own.
#pragma once

namespace kov::test {

inline constexpr const char* names_report = R"(
[[field]]
name = "cname"
line = 0
column = 2
length = 10
[[box]]
type = "area"
name = "row"
line = 1
[[report]]
name = "names"
[[report.format]]
[[report.format.detail]]
query = "select cname from customers order by cname"
print = [{area = "row"}]
)";

}  // namespace kov::test
