#pragma once

#include <algorithm>

#include "kdb/failure.h"
#include "kdb/sql/tokens.h"

namespace kov::kdb {

// The parser's place in a statement. Whatever is expected and not there fails with kdb_syntax.
class TokenReader {
public:
    explicit TokenReader(std::string_view sql) : tokens_(tokenize(sql)) {}

    const Token& peek(size_t ahead = 0) const { return tokens_[std::min(next_ + ahead, tokens_.size() - 1)]; }
    bool sees(TokenKind kind) const { return peek().kind == kind; }
    bool sees(std::string_view word, size_t ahead = 0) const {
        return peek(ahead).kind == TokenKind::word && peek(ahead).text == word;
    }
    // The token after the ")" that closes the "(" which is next.
    const Token& after_parenthesis() const {
        return peek().closing == 0 ? tokens_.back() : tokens_[peek().closing + 1];
    }

    bool accept(std::string_view word) {
        if (!sees(word)) return false;
        ++next_;
        return true;
    }
    void expect(std::string_view word) { require(accept(word), kdb_syntax); }
    const std::string& take(TokenKind kind) {
        require(sees(kind), kdb_syntax);
        return tokens_[next_++].text;
    }
    std::string take_name() { return take(TokenKind::name).substr(0, kdb_name_length); }

    // Items separated by commas.
    template <typename Read>
    auto take_list(Read read) {
        std::vector<decltype(read())> items;
        do {
            items.push_back(read());
        } while (accept(","));
        return items;
    }

    template <typename Read>
    auto take_in_parentheses(Read read) {
        expect("(");
        auto contents = read();
        expect(")");
        return contents;
    }

    std::vector<std::string> take_name_list() {
        return take_in_parentheses([&] { return take_list([&] { return take_name(); }); });
    }

private:
    std::vector<Token> tokens_;
    size_t next_ = 0;
};

}  // namespace kov::kdb
