// The scanner of DBMS statements. Each function skips the blanks on both sides of what it reads, and moves the cursor.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <kov/dm_driver.h>

namespace kov {

// Letters, digits and underscores, in upper case. A long identifier is passed whole, but 31 characters are kept.
std::string dm_token_ident(std::string_view& cursor);

// These leave the cursor alone unless the identifier at it is what they look for.
bool dm_token_is(std::string_view& cursor, std::string_view keyword);
// The row whose `name` it is, or null.
template <typename Rows>
auto dm_token_row(std::string_view& cursor, const Rows& rows) -> decltype(&*std::begin(rows)) {
    std::string_view rest = cursor;
    const std::string word = dm_token_ident(rest);
    for (const auto& row : rows) {
        if (word != row.name) continue;
        cursor = rest;
        return &row;
    }
    return nullptr;
}
// That row's code.
std::optional<int> dm_token_keyword(std::string_view& cursor, std::span<const dm_keyword> table);

// A blank-delimited word, cut to 31 characters.
std::string_view dm_token_name(std::string_view& cursor);

// A text in quotes of any of the three kinds, without escapes, or else a blank-delimited word cut to `limit`. Nothing,
// and the cursor stays, when the closing quote is missing or further away than `limit`.
std::optional<std::string_view> dm_token_text(std::string_view& cursor, std::size_t limit = std::string_view::npos);

// Passes the character if it comes next.
bool dm_token_char(std::string_view& cursor, char wanted);

// Whether the character opens a quoted text on the engine.
bool dm_is_quote(const engine_rec& engine, char c);
// Of the quoted text that `text` begins with; one that is not closed runs to the end. Inside it the engine's quote
// character makes the next character ordinary, unless it is itself a quote.
std::size_t dm_quoted_length(const engine_rec& engine, std::string_view text);

// The quote that ends a name that `opening` begins quoted ('"', '`', or '[' ended by ']'); none where it begins no
// quoted name.
char dm_closing_quote(char opening);
// Where the last part of a qualified name of a table begins: after its last dot outside quotes; npos where it has none.
// The one reading of such names, for the catalog's questions and for the tables that statements write.
std::size_t dm_last_qualifying_dot(std::string_view name);

}  // namespace kov
