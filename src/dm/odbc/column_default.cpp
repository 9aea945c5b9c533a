#include "dm/odbc/column_default.h"

#include <algorithm>

#include "runtime/text.h"

namespace kov::odbc {
namespace {

// Words that may follow the first word of a type's name, as PostgreSQL writes them: "character varying", "double
// precision", "timestamp(3) without time zone", "interval year to month".
constexpr std::string_view type_name_words[] = {"day", "hour",    "minute", "month",   "precision", "second", "time",
                                                "to",  "varying", "with",   "without", "year",      "zone"};

bool is_word_character(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || is_digit(c) || c == '_' || c == '$';
}

// The length of the name that the text begins with: words and quoted names joined by points ("public.\"Code\""); 0
// where it begins with none.
std::size_t name_length(std::string_view text) {
    std::size_t at = 0;
    do {
        if (at > 0) ++at;  // the point
        if (at < text.size() && text[at] == '"') {
            // A quote doubled inside the quotes stands for one.
            do {
                at = text.find('"', at + 1);
                if (at == std::string_view::npos) return 0;
            } while (++at < text.size() && text[at] == '"');
        } else {
            const std::size_t first = at;
            while (at < text.size() && is_word_character(text[at])) ++at;
            if (at == first) return 0;
        }
    } while (at < text.size() && text[at] == '.');
    return at;
}

// The length of the type's modifiers or array marks that the text begins with: "(6)", "(10, 2)", "[]"; 0 where it
// begins with none.
std::size_t modifiers_length(std::string_view text) {
    const char closing = text.starts_with('(') ? ')' : text.starts_with('[') ? ']' : '\0';
    if (closing == '\0') return 0;
    const std::size_t end = text.find(closing);
    if (end == std::string_view::npos) return 0;
    const bool numbers = text.substr(1, end - 1).find_first_not_of("0123456789, ") == std::string_view::npos;
    return numbers ? end + 1 : 0;
}

// What the catalog may write after a default's value: nothing, or casts to a type ("::integer", "::character
// varying(6)", "::public.\"Code\"[]", PostgreSQL's), maybe with a collation (COLLATE "C"). Any other word after a
// type's name (IS NULL, AT TIME ZONE) makes the value a part of an expression.
bool only_a_cast(std::string_view rest) {
    while (!rest.empty()) {
        if (!rest.starts_with("::")) return false;
        rest = trim(rest.substr(2));
        std::size_t length = name_length(rest);
        if (length == 0) return false;
        while (length > 0) {
            rest = trim(rest.substr(length));
            if ((length = modifiers_length(rest)) > 0) continue;
            length = name_length(rest);
            const std::string_view word = rest.substr(0, length);
            const auto names = [&](std::string_view type_word) { return equals_caseless(type_word, word); };
            if (equals_caseless(word, "COLLATE")) {
                // A collation, which leaves the value as it is.
                rest = trim(rest.substr(length));
                if ((length = name_length(rest)) == 0) return false;
            } else if (length > 0 && !std::ranges::any_of(type_name_words, names)) {
                return false;
            }
        }
    }
    return true;
}

// The length of the number that the text begins with: a sign, digits with a point among them or after them, and an
// exponent; 0 where it begins with none.
std::size_t number_length(std::string_view text) {
    const auto digits_from = [&](std::size_t at) {
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') ++at;
        return at;
    };
    std::size_t at = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    const std::size_t first = at;
    at = digits_from(at);
    std::size_t digits = at - first;
    if (at < text.size() && text[at] == '.') {
        const std::size_t after = digits_from(at + 1);
        digits += after - at - 1;
        at = after;
    }
    if (digits == 0) return 0;
    if (at < text.size() && (text[at] == 'e' || text[at] == 'E')) {
        std::size_t exponent = at + 1;
        if (exponent < text.size() && (text[exponent] == '-' || text[exponent] == '+')) ++exponent;
        if (const std::size_t end = digits_from(exponent); end > exponent) at = end;
    }
    return at;
}

// Words that a default may be written as that stand for values given only when the row is: the date and time, the
// user, truth values.
constexpr std::string_view value_words[] = {
    "CURRENT_CATALOG",   "CURRENT_DATE", "CURRENT_ROLE", "CURRENT_SCHEMA", "CURRENT_TIME",
    "CURRENT_TIMESTAMP", "CURRENT_USER", "FALSE",        "LOCALTIME",      "LOCALTIMESTAMP",
    "SESSION_USER",      "SYSDATE",      "SYSTIMESTAMP", "TRUE",           "USER",
};

// A text default written without its quotes, as SQLite takes a single word, or as a catalog may leave them out, each
// quote inside still doubled: where it is a single word of letters, digits, points and underscores, and none of the
// words above. Nothing for any other: it may be an expression that was written in parentheses.
std::optional<std::string> unquoted_text(std::string_view written) {
    std::string text;
    for (std::size_t i = 0; i < written.size(); ++i) {
        const char c = written[i];
        if (c == '\'') {
            if (i + 1 >= written.size() || written[i + 1] != '\'') return std::nullopt;
            ++i;
        } else if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                     c == '.')) {
            return std::nullopt;
        }
        text += c;
    }
    const auto names = [&](std::string_view word) { return equals_caseless(word, text); };
    if (std::ranges::any_of(value_words, names)) return std::nullopt;
    return text;
}

}  // namespace

std::optional<std::string> plain_default(std::string_view written) {
    written = trim(written);
    while (written.size() >= 2 && written.front() == '(' && written.back() == ')')
        written = trim(written.substr(1, written.size() - 2));
    if (written.empty()) return std::string();
    if (written.front() == '\'') {
        std::string text;
        for (std::size_t i = 1; i < written.size(); ++i) {
            if (written[i] != '\'') {
                text += written[i];
            } else if (i + 1 < written.size() && written[i + 1] == '\'') {
                text += written[++i];
            } else {
                return only_a_cast(written.substr(i + 1)) ? std::optional(text) : std::nullopt;
            }
        }
        return std::nullopt;
    }
    if (starts_with_caseless(written, "NULL") && only_a_cast(written.substr(4))) return std::string();
    const std::size_t end = number_length(written);
    if (end == 0) return unquoted_text(written);
    if (!only_a_cast(written.substr(end))) return std::nullopt;
    return std::string(written.substr(0, end));
}

}  // namespace kov::odbc
