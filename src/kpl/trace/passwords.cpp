#include "kpl/trace/passwords.h"

#include <algorithm>

#include "kpl/language/cursor.h"
#include "kpl/language/quotes.h"
#include "runtime/text.h"

namespace kov {
namespace {

bool is_word_character(char c) { return is_alnum(c) || c == '_'; }

// Moves the cursor, which stands after `word`, to the secret that the word introduces. False when it introduces none.
bool find_secret(std::string_view word, std::string_view& cursor) {
    const bool spelled_out = equals_caseless(word, "PASSWORD");
    if (!spelled_out && !equals_caseless(word, "PWD")) return false;
    std::string_view rest = cursor;
    const bool assigned = skip_character(rest, '=');
    const bool follows_keyword = spelled_out && rest.size() < cursor.size();
    if (rest.empty() || rest.starts_with('=') || !(assigned || follows_keyword)) return false;
    cursor = rest;
    return true;
}

// A secret runs to a blank or a semicolon outside quotes and braces. When in doubt, more is hidden rather than less.
std::size_t secret_length(std::string_view text) {
    if (text.starts_with('{')) return std::min(text.find('}'), text.size() - 1) + 1;
    QuoteTracker quotes;
    std::size_t length = 0;
    while (length < text.size() && !(quotes.is_bare(text[length]) && (is_space(text[length]) || text[length] == ';'))) {
        ++length;
    }
    return length;
}

}  // namespace

std::string mask_passwords(std::string_view text) {
    std::string masked;
    while (!text.empty()) {
        const std::string_view word(text.begin(), std::ranges::find_if_not(text, is_word_character));
        std::string_view rest = text.substr(std::max<std::size_t>(word.size(), 1));
        const bool has_secret = find_secret(word, rest);
        masked += text.substr(0, text.size() - rest.size());
        if (has_secret) masked += password_mask;
        text = rest.substr(has_secret ? secret_length(rest) : 0);
    }
    return masked;
}

}  // namespace kov
