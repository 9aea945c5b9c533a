// A report "names" that prints each customer's name on a line of its own.
#pragma once

#include <string>

#include "rw/report_tables.h"

namespace kov::test {

inline const std::string names_report = R"(
[[field]]
name = "cname"
line = 0
column = 2
length = 10
)" + row_area_report(R"(query = "select cname from customers order by cname"
print = [{area = "row"}]
)",
                     "names");

}  // namespace kov::test
