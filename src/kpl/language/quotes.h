// KPL has three kinds of quotes, and a backslash takes the next character literally.
#pragma once

namespace kov {

constexpr bool is_kpl_quote(char c) { return c == '"' || c == '\'' || c == '`'; }

// Follows a text character by character.
class QuoteTracker {
public:
    // True when the character is neither quoted, escaped, nor itself a quote.
    constexpr bool is_bare(char c) {
        if (escaped_) {
            escaped_ = false;
            return false;
        }
        const bool outside = open_quote_ == '\0';
        if (c == '\\') {
            escaped_ = true;
        } else if (outside && is_kpl_quote(c)) {
            open_quote_ = c;
            return false;
        } else if (c == open_quote_) {
            open_quote_ = '\0';
        }
        return outside;
    }

    // The backslash at the end of a continued line escapes nothing.
    constexpr void end_line() { escaped_ = false; }

private:
    char open_quote_ = '\0';
    bool escaped_ = false;
};

}  // namespace kov
