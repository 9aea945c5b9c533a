#include "screen/dialogue/action_list.h"

#include <algorithm>

#include "fields/scanning.h"
#include "runtime/text.h"

namespace kov {
namespace {

// What precedes the first `delimiter` outside quotes and parentheses; the text moves past the delimiter.
std::string_view take_until(std::string_view& text, char delimiter) {
    char quote = '\0';
    int depth = 0;
    size_t end = 0;
    for (; end < text.size(); ++end) {
        const char character = text[end];
        if (character == '\\' && end + 1 < text.size() && ref_is_escapable(text[end + 1])) {
            ++end;
        } else if (quote != '\0') {
            if (character == quote) quote = '\0';
        } else if (ref_is_quote(character)) {
            quote = character;
        } else if (character == delimiter && depth == 0) {
            break;
        } else if (character == '(') {
            ++depth;
        } else if (character == ')' && depth > 0) {
            --depth;
        }
    }
    const std::string_view taken = text.substr(0, end);
    text.remove_prefix(std::min(end + 1, text.size()));
    return taken;
}

void skip_any_of(std::string_view& text, std::string_view characters) {
    text.remove_prefix(std::min(text.find_first_not_of(characters), text.size()));
}

std::optional<int> take_result_number(std::string_view& entry) {
    if (entry.empty() || !(is_digit(entry[0]) || entry[0] == '+' || entry[0] == '-')) return std::nullopt;
    const int number = leading_integer(entry);
    entry.remove_prefix(1);
    skip_any_of(entry, "0123456789");
    skip_any_of(entry, " \t=");
    return number;
}

}  // namespace

std::string_view ctrl_scan_action_list(std::string_view& text) {
    text.remove_prefix(1);
    return take_until(text, ')');
}

std::optional<std::string_view> ctrl_select_result_action(std::string_view actions, int result) {
    while (!trim(actions).empty()) {
        std::string_view entry = trim(take_until(actions, ';'));
        if (take_result_number(entry).value_or(result) == result) return entry;
    }
    return std::nullopt;
}

}  // namespace kov
