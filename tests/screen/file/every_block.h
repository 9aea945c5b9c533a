#pragma once

namespace kov::test {

// A screen whose file has every block that the writer knows, except splitters.
inline constexpr const char* every_block_screen = R"(
title = "Orders"
default_button = "ok"
keys = {PF1 = "&help", XMIT = {command = "^save", label = "Save"}}
label = [
    {line = 0, column = 1, text = "Order", name = "heading"},
    {line = 13, column = 2, text = "Note", card = "notes"},
]
field = [
    {name = "ok", type = "push_button", line = 20, column = 1, text = "OK"},
    {name = "code", line = 0, column = 10, length = 4, max_data_length = 12, text = "shifted text"},
    {name = "size", type = "radio_button", line = 1, column = 1, elements = 3, text = ["S", "M", "L"], selected = 2},
    {name = "extras", type = "check_box", line = 1, column = 10, elements = 3, text = ["a", "b", "c"], selected = [1, 3]},
    {name = "left", line = 1, column = 20, length = 5, elements = 2, max_occurrences = 50, text = ["1", "", "3", "4"]},
    {name = "right", line = 1, column = 30, length = 5, elements = 2, max_occurrences = 50, text = ["one"]},
    {name = "actions", type = "push_button", line = 1, column = 40, elements = 2, text = ["x", "y"], control_string = ["^x", "^y"]},
    {name = "item", type = "single_line_text", length = 6, text = ["nut", "bolt", "screw", "nail", "pin"]},
    {name = "count", type = "single_line_text", length = 3, text = ["1", "2"]},
    {name = "general", type = "tab_card", text = "General"},
    {name = "notes", type = "tab_card", text = "Notes"},
    {name = "note", type = "multiline_text", line = 14, column = 2, length = 10, elements = 2, word_wrap = true, card = "notes", text = "a text of several lines\nand  more"},
    {name = "secret", line = 14, column = 2, hidden = true, card = "general"},
]
box = [
    {type = "grid", name = "items", line = 5, column = 1, lines = 5, members = ["item", "count"], max_occurrences = 200},
    {type = "tab_control", line = 11, column = 0, lines = 8, columns = 40, members = ["general", "notes"]},
    {type = "line", line = 17, column = 2, columns = 20, card = "notes", style = "Style 2"},
]
group = [{name = "sizes", members = ["size"]}, {name = "options", members = ["extras"], choice = "any"}]
sync = [{name = "pair", members = ["left", "right"]}]
table_view = [{name = "orders", members = ["item", "code"]}]
)";

}  // namespace kov::test
