#include "runtime/text.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <utility>

#include <kov/characters.h>

#include "runtime/boundary.h"
#include "runtime/os.h"

namespace kov {
namespace {

const os::CodePage& code_page() {
    static const os::CodePage page = os::code_page();
    return page;
}

constexpr unsigned char byte(char c) { return static_cast<unsigned char>(c); }

const unsigned char* translation_tables[2] = {};

bool is_table_number(int which) { return which == XLATE_INPUT || which == XLATE_OUTPUT; }

}  // namespace

bool is_alpha(char c) { return code_page().alpha[byte(c)]; }
bool is_alnum(char c) { return is_digit(c) || is_alpha(c); }
bool is_upper(char c) { return code_page().upper[byte(c)]; }
bool is_lower(char c) { return code_page().lower[byte(c)]; }
bool is_control(char c) { return byte(c) < ' ' || c == '\x7F'; }
bool is_punctuation(char c) { return !is_control(c) && c != ' ' && c != '\xA0' && !is_alnum(c); }
char to_upper(char c) { return static_cast<char>(code_page().to_upper[byte(c)]); }
char to_lower(char c) { return static_cast<char>(code_page().to_lower[byte(c)]); }

std::string to_upper(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = to_upper(c);
    return result;
}

std::string to_lower(std::string_view text) {
    std::string result(text);
    for (char& c : result) c = to_lower(c);
    return result;
}

const char* rt_skip_blanks(const char* text) {
    while (text && is_space(*text)) ++text;
    return text;
}

std::string_view rt_skip_blanks(std::string_view text) {
    while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view trim_trailing(std::string_view text) {
    while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
    return text;
}

std::string_view trim(std::string_view text) { return trim_trailing(rt_skip_blanks(text)); }

int rt_compare_caseless(std::string_view a, std::string_view b, int limit) {
    size_t count = std::max(a.size(), b.size());
    if (limit >= 0) count = std::min(count, static_cast<size_t>(limit));
    const auto& upper = code_page().to_upper;
    for (size_t i = 0; i < count; ++i) {
        const int left = i < a.size() ? upper[byte(a[i])] : 0;
        const int right = i < b.size() ? upper[byte(b[i])] : 0;
        if (left != right) return left - right;
    }
    return 0;
}

bool equals_caseless(std::string_view a, std::string_view b) {
    return a.size() == b.size() && rt_compare_caseless(a, b) == 0;
}

bool starts_with_caseless(std::string_view text, std::string_view prefix) {
    return equals_caseless(text.substr(0, prefix.size()), prefix);
}

int rt_name_compare(std::string_view a, std::string_view b) {
    return rt_case_sensitive_names ? a.compare(b) : rt_compare_caseless(a, b);
}

size_t copy_text(std::span<char> buffer, std::string_view text) {
    if (buffer.empty()) return 0;
    const size_t length = std::min(text.size(), buffer.size() - 1);
    std::char_traits<char>::move(buffer.data(), text.data(), length);
    buffer[length] = '\0';
    return length;
}

int32_t leading_integer(std::string_view text) {
    using Limits = std::numeric_limits<int32_t>;
    text = rt_skip_blanks(text);
    const bool negative = text.starts_with('-');
    if (negative || text.starts_with('+')) text.remove_prefix(1);
    int64_t magnitude = 0;
    for (const char c : text) {
        if (!is_digit(c) || magnitude > Limits::max()) break;
        magnitude = magnitude * 10 + (c - '0');
    }
    return static_cast<int32_t>(std::clamp<int64_t>(negative ? -magnitude : magnitude, Limits::min(), Limits::max()));
}

std::optional<int32_t> parse_integer(std::string_view text) {
    text = trim(text);
    if (text.size() > 1 && text[0] == '+' && is_digit(text[1])) text.remove_prefix(1);
    int32_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
    std::string result;
    for (size_t at; !from.empty() && (at = text.find(from)) != std::string_view::npos;) {
        result.append(text.substr(0, at)).append(to);
        text.remove_prefix(at + from.size());
    }
    return result.append(text);
}

std::vector<std::string_view> split_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const std::string_view line = text.substr(0, text.find('\n'));
        text.remove_prefix(std::min(line.size() + 1, text.size()));
        lines.push_back(line.ends_with('\r') ? line.substr(0, line.size() - 1) : line);
    }
    return lines;
}

std::vector<std::string_view> list_items(std::string_view list) {
    std::vector<std::string_view> items;
    while (!list.empty()) {
        const size_t length = std::min(list.find_first_of("|;"), list.size());
        if (const std::string_view item = trim(list.substr(0, length)); !item.empty()) items.push_back(item);
        list.remove_prefix(std::min(length + 1, list.size()));
    }
    return items;
}

const unsigned char* translation_table(int which) {
    return is_table_number(which) ? translation_tables[which] : nullptr;
}

std::string translate_text(int which, std::string_view text) {
    std::string result(text);
    if (const unsigned char* const table = translation_table(which)) {
        for (char& c : result) c = static_cast<char>(table[byte(c)]);
    }
    return result;
}

}  // namespace kov

using namespace kov;

int sm_isalnum(int character) try { return is_alnum(static_cast<char>(character)); }
KOV_BOUNDARY(-1)
int sm_isalpha(int character) try { return is_alpha(static_cast<char>(character)); }
KOV_BOUNDARY(-1)
int sm_iscntrl(int character) try { return is_control(static_cast<char>(character)); }
KOV_BOUNDARY(-1)
int sm_islower(int character) try { return is_lower(static_cast<char>(character)); }
KOV_BOUNDARY(-1)
int sm_ispunct(int character) try { return is_punctuation(static_cast<char>(character)); }
KOV_BOUNDARY(-1)
int sm_isupper(int character) try { return is_upper(static_cast<char>(character)); }
KOV_BOUNDARY(-1)
int sm_tolower(int character) try { return byte(to_lower(static_cast<char>(character))); }
KOV_BOUNDARY(-1)
int sm_toupper(int character) try { return byte(to_upper(static_cast<char>(character))); }
KOV_BOUNDARY(-1)

const unsigned char* sm_xlate_table(int which, const unsigned char* table) try {
    return is_table_number(which) ? std::exchange(translation_tables[which], table) : nullptr;
}
KOV_BOUNDARY({})
