// Breaking message texts into lines. A line ends at "%N" or a line feed, else at the last blank that fits.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kov {

struct TextLine {
    std::string_view text;
    std::string_view rest;  // after the break or the blanks that ended the line
    bool ended_at_break = false;
};

TextLine msg_first_line(std::string_view text, int width);
// At least one line, which may be empty.
std::vector<std::string_view> msg_wrap_lines(std::string_view text, int width);
int widest_line(const std::vector<std::string_view>& lines);

// The text with each of its line breaks replaced.
std::string msg_replace_breaks(std::string_view text, std::string_view replacement);

// Drops every leading "%B", and has the bell rung at the next flush if there was one.
std::string_view msg_take_bells(std::string_view text);

}  // namespace kov
