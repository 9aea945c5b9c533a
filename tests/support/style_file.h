#pragma once

#include <string>
#include <string_view>

namespace kov::test {

// The source of a style "locked" that protects from everything and calls "on_style", and a modality "primary_key"
// that takes it in view mode.
inline constexpr std::string_view locked_style_source = R"(
[[style]]
name = "locked"
protect = ["entry", "tab", "clear", "validation"]
function = "on_style"

[[modality]]
name = "primary_key"
styles = ["edit", "edit", "locked", "visit", "edit", "edit"]
)";

// What kovpack makes of `locked_style_source`, written out by hand: big-endian numbers and counted texts. The packer's
// writer and the transaction manager's reader are each checked against these bytes, not only against each other.
inline const std::string locked_style_file(
    "QZST\0"
    "\0\6locked"
    "\0\0\0\0\0\x0f\0\x0f\0\0\0\0"
    "\0\0\0\0\0\0\0\0"
    "\0\10on_style"
    "\0\0"
    "\0\x0bprimary_key\0\4edit\0\4edit\0\6locked\0\5visit\0\4edit\0\4edit"
    "\0\0",
    5 + 8 + 12 + 8 + 10 + 2 + 13 + 6 + 6 + 8 + 7 + 6 + 6 + 2);

}  // namespace kov::test
