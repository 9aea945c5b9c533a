// A screen of two text fields for the tests of cutting, copying and pasting between them.
#pragma once

#include <string>
#include <string_view>

namespace kov::test {

// "Main": the field a holding `text` and the empty field b below it. PF5 puts `report`, a KPL expression, into the
// frame's title.
inline std::string two_fields_screen(std::string_view text, std::string_view report) {
    return std::string(R"(title = "Main"
border = true
field = [{name = "a", type = "single_line_text", line = 1, column = 1, length = 9, text = ")") +
           std::string(text) + R"("},
         {name = "b", type = "single_line_text", line = 3, column = 1, length = 9}]
keys = {PF5 = "^tell"}
kpl = "proc tell\n@app()->title = )" +
           std::string(report) + "\"";
}

}  // namespace kov::test
