#include "kpl/language/source_lines.h"

#include <algorithm>

#include <kov/messages.h>

#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view line_comment = "//";
constexpr std::string_view comment_open = "/*";
constexpr std::string_view comment_close = "*/";

}  // namespace

std::vector<std::string_view> split_source_lines(std::string_view text) {
    constexpr std::string_view line_ends("\n\r\0", 3);
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::size_t length = std::min(text.find_first_of(line_ends), text.size());
        lines.push_back(text.substr(0, length));
        text.remove_prefix(length);
        text.remove_prefix(text.starts_with("\r\n") ? 2 : std::min<std::size_t>(1, text.size()));
    }
    return lines;
}

bool is_continued_line(std::string_view line) { return line.ends_with('\\') && !line.ends_with("\\\\"); }

bool LogicalLineReader::read() {
    text_.clear();
    quotes_ = {};
    bool continuing = false;
    while (next_ < lines_.size()) {
        const std::string_view physical = trim_trailing(lines_[next_++]);
        if (!continuing) line_number_ = static_cast<int>(next_);

        const std::string_view line = without_comments(physical, continuing);
        if (error_ != 0) return false;
        const bool only_comment = line.empty() && (in_block_comment_ || !physical.empty());
        if (only_comment) continue;

        continuing = is_continued_line(line);
        text_ += line.substr(0, line.size() - (continuing ? 1 : 0));
        quotes_.end_line();
        if (!continuing && !trim(text_).empty()) return true;
        if (!continuing) text_.clear();
    }
    if (in_block_comment_) {
        error_ = SM_UNCLOSED_COMM;
    } else if (continuing) {
        error_ = SM_EOT;
    }
    return false;
}

std::string_view LogicalLineReader::without_comments(std::string_view line, bool continuing) {
    if (in_block_comment_) {
        read_block_comment(line, line);
        return {};
    }
    const std::string_view start = rt_skip_blanks(line);
    if (start.starts_with(comment_close)) fail(SM_ILLCLOSE_COMM, line);
    if (start.starts_with(line_comment) || (start.starts_with('#') && !continuing)) return {};

    for (std::size_t i = 0; i < line.size(); ++i) {
        if (!quotes_.is_bare(line[i])) continue;
        const std::string_view rest = line.substr(i);
        if (rest.starts_with(comment_open)) {
            read_block_comment(rest.substr(comment_open.size()), line);
        } else if (!rest.starts_with(line_comment)) {
            continue;
        }
        return trim_trailing(line.substr(0, i));
    }
    return line;
}

void LogicalLineReader::read_block_comment(std::string_view comment, std::string_view line) {
    const std::size_t close = comment.find(comment_close);
    in_block_comment_ = close == std::string_view::npos;
    if (!in_block_comment_ && close + comment_close.size() < comment.size()) fail(SM_EXCESS, line);
}

void LogicalLineReader::fail(int error, std::string_view line) {
    error_ = error;
    text_ = line;
    line_number_ = static_cast<int>(next_);
}

}  // namespace kov
