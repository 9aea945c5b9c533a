#include "kdb/sql/tokens.h"

#include <algorithm>

#include "runtime/text.h"

namespace kov::kdb {
namespace {

constexpr size_t longest_token = 80;
constexpr std::string_view blanks = " \t\r\n";
constexpr std::string_view delimiters = " \t\r\n()*+,-./:;<=>";

// Many are only reserved.
constexpr std::string_view keywords[] = {
    "all",     "and",        "any",      "as",         "asc",       "authorization",
    "avg",     "begin",      "between",  "by",         "char",      "character",
    "check",   "close",      "cobol",    "commit",     "continue",  "count",
    "create",  "current",    "cursor",   "database",   "datetime",  "dec",
    "decimal", "declare",    "default",  "delete",     "desc",      "distinct",
    "double",  "drop",       "end",      "escape",     "exec",      "exists",
    "fetch",   "float",      "for",      "foreign",    "fortran",   "found",
    "from",    "go",         "goto",     "grant",      "group",     "having",
    "in",      "indicator",  "insert",   "int",        "integer",   "into",
    "is",      "key",        "language", "like",       "long",      "max",
    "min",     "module",     "not",      "null",       "numeric",   "of",
    "on",      "open",       "option",   "or",         "order",     "pascal",
    "pli",     "precision",  "primary",  "privileges", "procedure", "public",
    "real",    "references", "rollback", "schema",     "section",   "select",
    "set",     "smallint",   "some",     "sql",        "sqlcode",   "sqlerror",
    "sum",     "table",      "to",       "union",      "unique",    "update",
    "user",    "values",     "view",     "whenever",   "where",     "with",
    "work"};
static_assert(std::size(keywords) == 103 && std::ranges::is_sorted(keywords));

bool is_one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }
bool is_letter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

class Scanner {
public:
    explicit Scanner(std::string_view sql) : rest_(sql.substr(0, sql.find('\0'))) {}

    Token next() {
        skip_blanks_and_comments();
        if (rest_.empty()) return {};
        if (at(0) == '\'') return string();
        if (is_letter(at(0))) return word();
        if (at(0) == ':' && is_letter(at(1))) return take(TokenKind::parameter, word_end(1), 1);
        if (is_digit(at(0)) || (at(0) == '.' && is_digit(at(1)))) return number();
        if (is_one_of(at(0), "*+-/<=>") && is_one_of(at(1), "*/<=>")) {
            const bool known = rest_.starts_with("<=") || rest_.starts_with("<>") || rest_.starts_with(">=");
            return take(known ? TokenKind::word : TokenKind::illegal, 2);
        }
        return take(is_one_of(at(0), "(),.*+-/<=>") ? TokenKind::word : TokenKind::illegal, 1);
    }

private:
    // The text ends as a line does.
    char at(size_t index) const { return index < rest_.size() ? rest_[index] : '\n'; }

    size_t digits_end(size_t index) const {
        while (is_digit(at(index))) ++index;
        return index;
    }
    size_t word_end(size_t index) const {
        while (is_letter(at(index)) || is_digit(at(index)) || at(index) == '_') ++index;
        return index;
    }
    size_t blanks_end() const { return std::min(rest_.find_first_not_of(blanks), rest_.size()); }

    Token take(TokenKind kind, size_t length, size_t dropped = 0) {
        Token token{length > longest_token ? TokenKind::illegal : kind,
                    std::string(rest_.substr(dropped, length - dropped))};
        rest_.remove_prefix(length);
        return token;
    }

    void skip_blanks_and_comments() {
        for (rest_.remove_prefix(blanks_end()); rest_.starts_with("--"); rest_.remove_prefix(blanks_end())) {
            rest_.remove_prefix(std::min(rest_.find('\n'), rest_.size()));
        }
    }

    Token string() {
        Token token{TokenKind::string, {}};
        do {
            const size_t close = rest_.find('\'', 1);
            if (close == std::string_view::npos) return {TokenKind::illegal, {}};
            token.text += rest_.substr(1, close - 1);
            rest_.remove_prefix(close + 1);
            if (at(0) == '\'') token.text += '\'';
        } while (at(0) == '\'');
        return token;
    }

    Token word() {
        Token token = take(TokenKind::name, word_end(0));
        token.text = to_lower(token.text);
        if (token.kind == TokenKind::name && std::ranges::binary_search(keywords, token.text))
            token.kind = TokenKind::word;
        if (token.text != "not") return token;

        const size_t start = blanks_end(), end = word_end(start);
        const std::string second = to_lower(rest_.substr(start, end - start));
        if ((second == "between" || second == "like" || second == "in") && is_one_of(at(end), delimiters)) {
            token.text += " " + second;
            rest_.remove_prefix(end);
        }
        return token;
    }

    Token number() {
        const size_t integer_end = at(0) == '0' ? 1 : digits_end(0);
        size_t end =
            at(integer_end) == '.' && is_digit(at(integer_end + 1)) ? digits_end(integer_end + 1) : integer_end;
        if (const size_t exponent = end + 1 + is_one_of(at(end + 1), "+-");
            is_one_of(at(end), "eE") && is_digit(at(exponent))) {
            end = digits_end(exponent);
        }
        if (!is_one_of(at(end), delimiters)) return {TokenKind::illegal, {}};
        return take(end == integer_end ? TokenKind::integer : TokenKind::real, end);
    }

    std::string_view rest_;
};

}  // namespace

std::vector<Token> tokenize(std::string_view sql) {
    Scanner scanner(sql);
    std::vector<Token> tokens;
    std::vector<size_t> open;
    do {
        const Token& token = tokens.emplace_back(scanner.next());
        if (token.kind == TokenKind::illegal) {
            tokens.emplace_back();
        } else if (token.kind == TokenKind::word && token.text == "(") {
            open.push_back(tokens.size() - 1);
        } else if (token.kind == TokenKind::word && token.text == ")" && !open.empty()) {
            tokens[open.back()].closing = tokens.size() - 1;
            open.pop_back();
        }
    } while (tokens.back().kind != TokenKind::end);
    return tokens;
}

}  // namespace kov::kdb
