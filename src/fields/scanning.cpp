#include "fields/scanning.h"

#include <algorithm>

#include "fields/reference.h"
#include "kpl/calc/value.h"
#include "objects/screen.h"
#include "runtime/text.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

constexpr std::size_t max_screen_name_length = 260;

template <typename Predicate>
std::size_t count_leading(std::string_view text, Predicate belongs) {
    return static_cast<std::size_t>(std::find_if_not(text.begin(), text.end(), belongs) - text.begin());
}

std::string_view take(std::string_view& cursor, std::size_t count) {
    const std::string_view taken = cursor.substr(0, count);
    cursor.remove_prefix(taken.size());
    return taken;
}

bool take_char(std::string_view& cursor, char wanted) {
    if (!cursor.starts_with(wanted)) return false;
    cursor.remove_prefix(1);
    return true;
}

int take_sign(std::string_view& cursor) { return take_char(cursor, '-') ? -1 : take_char(cursor, '+') ? 1 : 0; }

// The length of the signed decimal number that begins the text; 0 when there is none.
std::size_t number_length(std::string_view text) {
    std::string_view rest = text;
    take_sign(rest);
    const bool has_whole = !take(rest, count_leading(rest, is_digit)).empty();
    const bool has_fraction = rest.size() > 1 && calc_is_decimal_point(rest[0]) && is_digit(rest[1]);
    if (has_fraction) take(rest, 1 + count_leading(rest.substr(1), is_digit));
    return has_whole || has_fraction ? text.size() - rest.size() : 0;
}

}  // namespace

bool ref_is_name_char(char c) { return is_alnum(c) || c == '$' || c == '.' || c == '_'; }

std::size_t ref_name_length(std::string_view text) {
    return text.empty() || is_digit(text.front()) ? 0 : count_leading(text, ref_is_name_char);
}

bool ref_is_quote(char c) { return c == '"' || c == '\'' || c == '`'; }

bool ref_is_escapable(char c) { return ref_is_quote(c) || c == ':' || c == '\\'; }

std::optional<std::size_t> ref_find_closing_bracket(std::string_view text, char open, char close) {
    if (!text.starts_with(open)) return std::nullopt;
    int depth = 0;
    for (std::string_view rest = text; !rest.empty();) {
        if (ref_is_quote(rest.front())) {
            if (!ref_scan_quoted(rest)) break;
            continue;
        }
        const char c = take(rest, 1).front();
        if (c == open) ++depth;
        if (c == close && --depth == 0) return text.size() - rest.size();
    }
    return std::nullopt;
}

std::string_view ref_scan_word(std::string_view& cursor) {
    cursor = rt_skip_blanks(cursor);
    const std::string_view word = take(cursor, count_leading(cursor, [](char c) { return !is_space(c); }));
    cursor = rt_skip_blanks(cursor);
    return word;
}

std::optional<std::string> ref_scan_quoted(std::string_view& cursor) {
    if (cursor.empty() || !ref_is_quote(cursor.front())) return std::nullopt;
    std::string text;
    for (std::size_t i = 1; i < cursor.size(); ++i) {
        if (cursor[i] == cursor.front()) {
            cursor.remove_prefix(i + 1);
            return text;
        }
        if (cursor[i] == '\\' && i + 1 < cursor.size() && ref_is_escapable(cursor[i + 1])) ++i;
        text += cursor[i];
    }
    return std::nullopt;
}

std::optional<std::string> ref_scan_argument(std::string_view& cursor, int field_number, int occurrence) {
    cursor = rt_skip_blanks(cursor);
    if (cursor.empty()) return std::nullopt;
    if (ref_is_quote(cursor.front())) return ref_scan_quoted(cursor);
    if (const std::size_t length = number_length(cursor)) return std::string(take(cursor, length));

    const auto reference = ref_parse_text(cursor, field_number, occurrence);
    if (!reference) return std::nullopt;
    return reference->whole ? ref_get_whole_text(*reference) : ref_get_text(*reference);
}

std::optional<int> ref_scan_int(std::string_view& cursor) {
    std::string_view rest = rt_skip_blanks(cursor);
    const std::string_view number = take(rest, number_length(rest));
    if (number.empty()) return std::nullopt;
    cursor = rest;
    return leading_integer(number);
}

std::optional<std::string_view> ref_scan_field_designator(std::string_view& cursor) {
    const bool by_number = cursor.starts_with('#');
    std::size_t length = by_number ? count_leading(cursor.substr(1), is_digit) : ref_name_length(cursor);
    if (length == 0) return std::nullopt;
    if (by_number) ++length;

    if (cursor.substr(length).starts_with('[')) {
        const auto subscript = ref_find_closing_bracket(cursor.substr(length), '[', ']');
        if (!subscript) return std::nullopt;
        length += *subscript;
    }
    return take(cursor, length);
}

std::optional<WindowDesignator> ref_scan_window_number(std::string_view& cursor) {
    if (cursor.starts_with('*')) return WindowDesignator{.name = take(cursor, 1)};

    std::string_view rest = cursor;
    if (!take_char(rest, '#')) {
        const std::size_t length = count_leading(cursor, ref_is_name_char);
        if (length == 0 || length > max_screen_name_length) return std::nullopt;
        return WindowDesignator{.name = take(cursor, length)};
    }

    const bool from_top = take_char(rest, '-');
    auto number = parse_integer(take(rest, count_leading(rest, is_digit)));
    if (number && from_top) *number = (stack_top ? win_stack_number(*stack_top) : -1) - *number;
    if (!number || *number < 0) return std::nullopt;
    cursor = rest;
    return WindowDesignator{.name = {}, .number = *number};
}

std::vector<PositionValue> ref_scan_position_list(std::string_view& cursor, std::size_t limit) {
    std::string_view rest = rt_skip_blanks(cursor);
    if (!take_char(rest, '(')) return {};

    std::vector<PositionValue> values;
    for (rest = rt_skip_blanks(rest); !take_char(rest, ')'); rest = rt_skip_blanks(rest)) {
        const int direction = take_sign(rest);
        rest = rt_skip_blanks(rest);
        const std::string_view digits = take(rest, count_leading(rest, is_digit));
        rest = rt_skip_blanks(rest);
        if (!take_char(rest, ',') && digits.empty()) return {};
        if (values.size() < limit) values.push_back({leading_integer(digits), direction});
    }
    cursor = rt_skip_blanks(rest);
    return values;
}

bool val_wildcard_match(std::string_view name, std::string_view pattern) {
    // On a mismatch only the latest star needs to take one more character.
    std::size_t in_name = 0;
    std::size_t in_pattern = 0;
    std::optional<std::size_t> after_star;
    std::size_t star_end = 0;
    while (in_name < name.size()) {
        const char wanted = in_pattern < pattern.size() ? pattern[in_pattern] : '\0';
        if (wanted == '*') {
            after_star = ++in_pattern;
            star_end = in_name;
        } else if (wanted != '\0' && (wanted == '?' || wanted == name[in_name])) {
            ++in_pattern;
            ++in_name;
        } else if (after_star) {
            in_pattern = *after_star;
            in_name = ++star_end;
        } else {
            return false;
        }
    }
    return pattern.find_first_not_of('*', in_pattern) == std::string_view::npos;
}

}  // namespace kov
