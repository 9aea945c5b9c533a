// Texts are 8-bit, in the Windows ANSI code page.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kov {

// A text from the C interface, where null means empty.
constexpr std::string_view text_view(const char* text) { return text ? std::string_view(text) : std::string_view(); }

constexpr bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_alpha(char c);
bool is_alnum(char c);
bool is_upper(char c);
bool is_lower(char c);
bool is_control(char c);
bool is_punctuation(char c);
char to_upper(char c);
char to_lower(char c);
std::string to_upper(std::string_view text);
std::string to_lower(std::string_view text);

// Without leading white space. Null stays null.
const char* rt_skip_blanks(const char* text);
std::string_view rt_skip_blanks(std::string_view text);
std::string_view trim_trailing(std::string_view text);
std::string_view trim(std::string_view text);

// Compares at most `limit` characters (-1: all), folded to upper case: 0, or the difference of the first unequal pair.
int rt_compare_caseless(std::string_view a, std::string_view b, int limit = -1);
bool equals_caseless(std::string_view a, std::string_view b);
bool starts_with_caseless(std::string_view text, std::string_view prefix);

// Whether the case of file, screen and member names counts. It follows the option FCASE.
inline bool rt_case_sensitive_names = false;
// Orders two such names; 0 when they are the same.
int rt_name_compare(std::string_view a, std::string_view b);

// Copies as much as fits, always terminated unless the buffer is empty. Answers the number of characters copied.
size_t copy_text(std::span<char> buffer, std::string_view text);

// The decimal number after any white space and sign; 0 when there is none. Saturates.
int32_t leading_integer(std::string_view text);
// The decimal number that is the whole text apart from white space; nothing when it is not one or does not fit.
std::optional<int32_t> parse_integer(std::string_view text);

std::string replace_all(std::string_view text, std::string_view from, std::string_view to);

// The lines of a text, without their ends (LF or CR LF).
std::vector<std::string_view> split_lines(std::string_view text);

// The non-empty items of a list separated by '|' or ';', without the blanks around them.
std::vector<std::string_view> list_items(std::string_view list);

// Calls `action` for each of the list's items. Answers the last result that is not 0.
template <typename Action>
int rt_for_each_list_item(std::string_view list, Action action) {
    int result = 0;
    for (const std::string_view item : list_items(list)) {
        if (const int answer = action(item)) result = answer;
    }
    return result;
}

// The 256-byte table XLATE_INPUT or XLATE_OUTPUT of sm_xlate_table; null when there is none.
const unsigned char* translation_table(int which);
std::string translate_text(int which, std::string_view text);

}  // namespace kov
