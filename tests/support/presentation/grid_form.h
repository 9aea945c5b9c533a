// A form whose grid has two unlimited columns, code and city, as the tests and benchmarks of filling grids use it.
#pragma once

namespace kov::test {

inline constexpr const char* unlimited_grid_form = R"(
field = [{name = "code", type = "single_line_text", length = 4, elements = 4, max_occurrences = "unlimited"},
         {name = "city", type = "single_line_text", column = 6, length = 8, elements = 4, max_occurrences = "unlimited"}]
box = [{type = "grid", line = 1, column = 0, lines = 8, columns = 20, max_occurrences = "unlimited", members = ["code", "city"]}]
)";

}  // namespace kov::test
