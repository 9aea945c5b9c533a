// The text and table forms in which field occurrences travel over DDE.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

// The values of incoming text data, at most `limit` of them, one by one; each view points into the data, which must
// outlive the reader. A tab, CR or LF ends a value; separators that follow it are skipped, except that a line feed
// reached while skipping begins a value of its own, so an empty line is an empty value. A final NUL ends the data; a
// last byte that is no NUL is data. Each value ends at its first NUL. Empty data holds one empty value.
class DdeValueReader {
public:
    DdeValueReader(std::string_view data, int limit) : data_(data), left_(limit < 1 ? 0 : limit) {}
    // The next value; nothing after the last.
    std::optional<std::string_view> next();

private:
    std::string_view data_;
    int left_;               // values still to give
    std::size_t start_ = 0;  // where the next value begins
    std::size_t at_ = 0;     // the next byte to look at
};

// All the values that the reader gives.
std::vector<std::string_view> dde_split_values(std::string_view data, int limit);

// Each value followed by CR LF, then a NUL.
std::string dde_text_of(std::span<const std::string> values);

// One column of strings in the spreadsheet table format: the table header (rows, one column), then string blocks. A
// string is cut at 255 bytes, and a block that would exceed 65,535 bytes is continued in another. The table holds the
// first 65,535 values, as many as its header can count.
std::string dde_xltable_of(std::span<const std::string> values);

}  // namespace kov
