// From the physical lines of a module to its logical lines: without comments, continuations joined.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "kpl/language/quotes.h"

namespace kov {

// A line ends at a line feed, a carriage return, both together, or a NUL.
std::vector<std::string_view> split_source_lines(std::string_view text);

// True when the line (without trailing blanks) ends in one backslash, not two.
bool is_continued_line(std::string_view line);

class LogicalLineReader {
public:
    explicit LogicalLineReader(std::span<const std::string_view> lines) : lines_(lines) {}

    // False at the end of the source, and on an error.
    bool read();

    // A message number, or 0.
    int error() const { return error_; }
    // The logical line or, after an error, the offending text.
    const std::string& text() const { return text_; }
    int line_number() const { return line_number_; }

private:
    std::string_view without_comments(std::string_view line, bool continuing);
    void read_block_comment(std::string_view comment, std::string_view line);
    void fail(int error, std::string_view line);

    std::span<const std::string_view> lines_;
    std::size_t next_ = 0;
    bool in_block_comment_ = false;
    QuoteTracker quotes_;
    std::string text_;
    int line_number_ = 0;
    int error_ = 0;
};

}  // namespace kov
