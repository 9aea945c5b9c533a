// Scanners for the small texts of control strings, hooks and statements. Each moves its cursor past what it has read.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

bool ref_is_name_char(char c);
// The length of the name that begins the text: letters, digits, '$', '.' and '_', but no digit first.
std::size_t ref_name_length(std::string_view text);

bool ref_is_quote(char c);
// Whether a backslash before the character, in a quoted text, stands for the character alone.
bool ref_is_escapable(char c);

// For a text that begins with `open`: the offset just after the matching `close`. Quoted texts are skipped.
std::optional<std::size_t> ref_find_closing_bracket(std::string_view text, char open, char close);

// The blank-delimited word; the blanks on both sides are skipped. Empty when there is none.
std::string_view ref_scan_word(std::string_view& cursor);

// The quoted text at the cursor, without its quotes and escapes. Nothing when it is not closed.
std::optional<std::string> ref_scan_quoted(std::string_view& cursor);

// After any blanks: a quoted text, a number as it is written, or the value of a reference resolved for the given field
// and occurrence. Nothing when it is malformed or does not resolve.
std::optional<std::string> ref_scan_argument(std::string_view& cursor, int field_number = 0, int occurrence = 0);

// After any blanks: a signed decimal integer. A fraction is skipped.
std::optional<int> ref_scan_int(std::string_view& cursor);

// "#3", or a name with an optional subscript, as it is written.
std::optional<std::string_view> ref_scan_field_designator(std::string_view& cursor);

// What follows the "@" of a qualified name: a name or "*", or else the window number of "#2" or "#-1".
struct WindowDesignator {
    std::string_view name;
    int number = 0;  // the base form is 0
};
std::optional<WindowDesignator> ref_scan_window_number(std::string_view& cursor);

struct PositionValue {
    int value = 0;      // without its sign
    int direction = 0;  // 1 or -1 for a relative value, else 0
};
// "(5, +2, -1)": at most `limit` values are kept, and an omitted one is 0. Without a list the cursor stays.
std::vector<PositionValue> ref_scan_position_list(std::string_view& cursor, std::size_t limit);

// '*' stands for any characters and '?' for one.
bool val_wildcard_match(std::string_view name, std::string_view pattern);

}  // namespace kov
