#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kov::kdb {

enum class TokenKind {
    word,  // a keyword in lower case, "not between", "not like" or "not in", or an operator or punctuation mark
    name,  // in lower case
    string,
    integer,
    real,
    parameter,
    illegal,
    end,
};

struct Token {
    TokenKind kind = TokenKind::end;
    std::string text;
    size_t closing = 0;  // of "(": the index of its ")", or 0
};

// The last token is `end`. Nothing is read beyond an illegal one.
std::vector<Token> tokenize(std::string_view sql);

}  // namespace kov::kdb
