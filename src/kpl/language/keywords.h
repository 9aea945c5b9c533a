#pragma once

#include <optional>
#include <string_view>

#include "kpl/language/statement.h"

namespace kov {

struct Keyword {
    std::string_view word;
    StatementKind kind;
    bool needs_text = false;
};

// Both take a word in lower case.
const Keyword* find_statement_keyword(std::string_view word);
std::optional<StatementKind> find_message_keyword(std::string_view word);

// The word that follows "parms" to make its parameters values.
inline constexpr std::string_view value_parameters_keyword = "deref";

// The word that a kind of statement is written with; empty when it has none.
std::string_view kpl_kind_keyword(StatementKind kind);

}  // namespace kov
