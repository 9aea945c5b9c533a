// The operators and brackets of calc.
#pragma once

#include <cstdint>
#include <string_view>

#include "kpl/calc/evaluation.h"

namespace kov {

enum class TokenRole : std::uint8_t {
    prefix,
    infix,
    link,  // "!" and "->", which a reference may contain
    argument_join,
    range_join,
    group,      // "(" where an operand is expected
    call,       // "(" after a name
    subscript,  // "[" or "[["
    closer,
    terminator,
};

// An operator that is waiting is applied when its stack power is at or above the incoming power of the next token.
struct calc_token_rec {
    std::string_view text;
    TokenRole role;
    std::uint8_t stack_power;
    std::uint8_t incoming_power;
    StepAction action = nullptr;
    std::string_view closer{};  // of an opening bracket
};

// The token at the start of the text, or null.
const calc_token_rec* find_prefix_token(std::string_view text);
const calc_token_rec* find_token_after_operand(std::string_view text);

// Tokens that the parser chooses by more than their text.
extern const calc_token_rec builtin_call_token;
extern const calc_token_rec end_token;
extern const calc_token_rec implicit_concatenation_token;
extern const calc_token_rec implicit_join_token;

}  // namespace kov
