#include "dm/tokens.h"

#include <algorithm>

#include "dm/engine.h"
#include "fields/scanning.h"
#include "runtime/text.h"

namespace kov {

std::string dm_token_ident(std::string_view& cursor) {
    cursor = rt_skip_blanks(cursor);
    const std::string_view word(cursor.begin(),
                                std::ranges::find_if_not(cursor, [](char c) { return is_alnum(c) || c == '_'; }));
    cursor = rt_skip_blanks(cursor.substr(word.size()));
    return to_upper(word.substr(0, dm_max_name_length));
}

bool dm_token_is(std::string_view& cursor, std::string_view keyword) {
    std::string_view rest = cursor;
    if (dm_token_ident(rest) != keyword) return false;
    cursor = rest;
    return true;
}

std::optional<int> dm_token_keyword(std::string_view& cursor, std::span<const dm_keyword> table) {
    const dm_keyword* const row = dm_token_row(cursor, table);
    return row ? std::optional(row->code) : std::nullopt;
}

std::string_view dm_token_name(std::string_view& cursor) { return ref_scan_word(cursor).substr(0, dm_max_name_length); }

std::optional<std::string_view> dm_token_text(std::string_view& cursor, std::size_t limit) {
    const std::string_view rest = rt_skip_blanks(cursor);
    if (rest.empty() || !ref_is_quote(rest.front())) return ref_scan_word(cursor).substr(0, limit);

    const std::size_t closing = rest.find(rest.front(), 1);
    if (closing == std::string_view::npos || closing - 1 > limit) return std::nullopt;
    cursor = rt_skip_blanks(rest.substr(closing + 1));
    return rest.substr(1, closing - 1);
}

bool dm_token_char(std::string_view& cursor, char wanted) {
    cursor = rt_skip_blanks(cursor);
    if (!cursor.starts_with(wanted)) return false;
    cursor = rt_skip_blanks(cursor.substr(1));
    return true;
}

bool dm_is_quote(const engine_rec& engine, char c) {
    return text_view(engine.quote_characters).find(c) != std::string_view::npos;
}

std::size_t dm_quoted_length(const engine_rec& engine, std::string_view text) {
    const bool escapes = engine.quote_character != 0 && !dm_is_quote(engine, engine.quote_character);
    for (std::size_t i = 1; i < text.size(); ++i) {
        if (text[i] == text.front()) return i + 1;
        if (escapes && text[i] == engine.quote_character) ++i;
    }
    return text.size();
}

char dm_closing_quote(char opening) {
    switch (opening) {
        case '"':
        case '`': return opening;
        case '[': return ']';
        default: return '\0';
    }
}

std::size_t dm_last_qualifying_dot(std::string_view name) {
    std::size_t dot = std::string_view::npos;
    char quote = '\0';
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (quote != '\0') {
            if (name[i] == quote) quote = '\0';
        } else if (name[i] == '.') {
            dot = i;
        } else {
            quote = dm_closing_quote(name[i]);
        }
    }
    return dot;
}

}  // namespace kov
