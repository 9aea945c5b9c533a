#include "dm/password_mask.h"

#include <algorithm>

#include "dm/tokens.h"
#include "fields/scanning.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::string_view blanks = " \t\n\v\f\r";
constexpr std::string_view item_ends = " \t\n\v\f\r,";

bool holds_credentials(std::string_view text) {
    for (bool declares = false; !text.empty();) {
        const std::string word = dm_token_ident(text);
        if (word == "LOGON" || (declares && word == "CONNECTION")) return true;
        if (word == "DECLARE") declares = true;
        if (word.empty() && !text.empty()) text.remove_prefix(1);
    }
    return false;
}

std::string_view take(std::string_view& cursor, std::size_t count) {
    const std::string_view taken = cursor.substr(0, count);
    cursor.remove_prefix(taken.size());
    return taken;
}

// The value of a connection string's pair. Inside braces a semicolon is an ordinary character, and so is "}}".
std::string_view take_pair_value(std::string_view& cursor) {
    std::size_t end = 0;
    if (cursor.starts_with('{')) {
        end = cursor.find('}');
        while (end != std::string_view::npos && cursor.substr(end).starts_with("}}")) end = cursor.find('}', end + 2);
    }
    return take(cursor, cursor.find(';', end));
}

// Every view that it works on is a part of the statement.
class Masker {
public:
    explicit Masker(std::string_view statement) : statement_(statement), masked_(statement) {}

    std::string run() && {
        for (std::string_view rest = rt_skip_blanks(statement_); !rest.empty(); rest = rt_skip_blanks(rest)) {
            if (dm_token_is(rest, "PASSWORD")) {
                hide_option_value(rest);
            } else if (const std::string_view from = rest; ref_scan_quoted(rest)) {
                hide_pairs(from.substr(1, from.size() - rest.size() - 2));
            } else {
                pass_word(rest);
            }
        }
        return std::move(masked_);
    }

private:
    void hide(std::string_view part) {
        std::fill_n(masked_.begin() + (part.data() - statement_.data()), part.size(), '*');
    }

    void hide_option_value(std::string_view& rest) {
        const std::string_view ends = dm_token_char(rest, '=') ? item_ends : blanks;
        const std::string_view from = rest;
        if (ref_scan_quoted(rest)) hide(from.substr(1, from.size() - rest.size() - 2));
        // A quote that is not closed, or one that closes too early, leaves no telling where the password ends.
        const bool quoted = !from.empty() && ref_is_quote(from.front());
        const std::size_t length = rest.find_first_of(ends);
        hide(take(rest, quoted && length != 0 ? std::string_view::npos : length));
    }

    void hide_pairs(std::string_view pairs) {
        while (!pairs.empty()) {
            const std::string key = dm_token_ident(pairs);
            if (key.empty()) {
                take(pairs, 1);
            } else if ((key == "PWD" || key == "PASSWORD") && dm_token_char(pairs, '=')) {
                hide(take_pair_value(pairs));
            }
        }
    }

    // A word may be a connection string without quotes. It ends where a quoted value or the next option can begin.
    void pass_word(std::string_view& rest) {
        const bool is_password_pair = starts_with_caseless(rest, "PWD");
        const std::size_t end = is_password_pair ? rest.find_first_of(blanks) : rest.find_first_of(" \t\n\v\f\r,=;");
        hide_pairs(take(rest, end));
        take(rest, 1);
    }

    std::string_view statement_;
    std::string masked_;
};

}  // namespace

std::string dm_mask_passwords(std::string_view statement) {
    return holds_credentials(statement) ? Masker(statement).run() : std::string(statement);
}

}  // namespace kov
