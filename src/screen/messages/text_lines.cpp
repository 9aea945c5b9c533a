#include "screen/messages/text_lines.h"

#include <algorithm>

#include "screen/messages/status_line.h"

namespace kov {
namespace {

constexpr std::string_view bell_mark = "%B";

// The length of the line break that begins the text; 0 when none does.
size_t break_length(std::string_view text) {
    for (const std::string_view mark : {"%N", "\r\n", "\n"}) {
        if (text.starts_with(mark)) return mark.size();
    }
    return 0;
}

}  // namespace

TextLine msg_first_line(std::string_view text, int width) {
    const auto room = static_cast<size_t>(std::max(width, 1));
    for (size_t end = 0; end <= room && end < text.size(); ++end) {
        if (const size_t length = break_length(text.substr(end))) {
            return {text.substr(0, end), text.substr(end + length), true};
        }
    }
    if (text.size() <= room) return {text, {}};

    const size_t blank = text.rfind(' ', room);
    const size_t end = blank != std::string_view::npos && blank > 0 ? blank : room;
    return {text.substr(0, end), text.substr(std::min(text.find_first_not_of(' ', end), text.size()))};
}

std::vector<std::string_view> msg_wrap_lines(std::string_view text, int width) {
    std::vector<std::string_view> lines;
    do {
        const TextLine line = msg_first_line(text, width);
        lines.push_back(line.text);
        text = line.rest;
    } while (!text.empty());
    return lines;
}

int widest_line(const std::vector<std::string_view>& lines) {
    size_t widest = 0;
    for (const std::string_view line : lines) widest = std::max(widest, line.size());
    return static_cast<int>(widest);
}

std::string msg_replace_breaks(std::string_view text, std::string_view replacement) {
    if (std::ranges::none_of(text, [](char c) { return c == '%' || c == '\r' || c == '\n'; })) return std::string(text);
    std::string result;
    while (!text.empty()) {
        const size_t length = break_length(text);
        result += length > 0 ? replacement : text.substr(0, 1);
        text.remove_prefix(std::max<size_t>(length, 1));
    }
    return result;
}

std::string_view msg_take_bells(std::string_view text) {
    while (text.starts_with(bell_mark)) {
        scr_bell_flag = true;
        text.remove_prefix(bell_mark.size());
    }
    return text;
}

}  // namespace kov
