// The text and table forms in which field occurrences travel over DDE.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

// The values of incoming text data, at most `limit` of them. A tab, CR or LF ends a value; separators that follow it
// are skipped, except that a line feed reached while skipping begins a value of its own, so an empty line is an empty
// value. A final NUL ends the data; a last byte that is no NUL is data. Each value ends at its first NUL.
std::vector<std::string_view> dde_split_values(std::string_view data, int limit);

// Each value followed by CR LF, then a NUL.
std::string dde_text_of(std::span<const std::string> values);

// One column of strings in the spreadsheet table format: the table header (rows, one column), then string blocks. A
// string is cut at 255 bytes, and a block that would exceed 65,535 bytes is continued in another. The table holds the
// first 65,535 values, as many as its header can count.
std::string dde_xltable_of(std::span<const std::string> values);

}  // namespace kov
