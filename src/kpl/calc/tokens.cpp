#include "kpl/calc/tokens.h"

#include <span>

#include "kpl/calc/builtins.h"
#include "kpl/calc/function_calls.h"
#include "kpl/calc/operators.h"
#include "kpl/calc/postfix.h"

namespace kov {
namespace {

using enum TokenRole;

// A token stands before any shorter one that it begins with. The powers are part of the language: "##" binds tighter
// than arithmetic, and "&" looser than a comparison.
// clang-format off
constexpr calc_token_rec prefix_tokens[] = {
    {"(", group,  0,  127, nullptr, ")"},
    {"!", prefix, 22, 127, calc_step::logical_not},
    {"+", prefix, 22, 127, calc_step::plus},
    {"-", prefix, 22, 127, calc_step::negate},
    {"~", prefix, 22, 127, calc_step::complement},
    {":", prefix, 22, 127, calc_step::expand},
};

constexpr calc_token_rec tokens_after_operand[] = {
    {")",  closer,        255, 1},
    {"]]", closer,        255, 1},
    {"]",  closer,        255, 1},
    {";",  terminator,    255, 1},
    {"}",  terminator,    255, 1},
    {",",  argument_join, 2,   2,  calc_step::join},
    {"..", range_join,    2,   2,  calc_step::range},
    {".",  range_join,    2,   2,  calc_step::range},  // after a number that took the first dot
    {"||", infix,         7,   7,  calc_step::logical_or},
    {"|",  infix,         8,   8,  calc_step::bitwise_or},
    {"&&", infix,         9,   9,  calc_step::logical_and},
    {"&",  infix,         10,  10, calc_step::bitwise_and},
    {"==", infix,         12,  12, calc_step::equal},
    {"=",  infix,         12,  12, calc_step::equal},
    {"!=", infix,         12,  12, calc_step::not_equal},
    {"<=", infix,         13,  13, calc_step::less_or_equal},
    {"<",  infix,         13,  13, calc_step::less},
    {">=", infix,         13,  13, calc_step::greater_or_equal},
    {">",  infix,         13,  13, calc_step::greater},
    {"->", link,          48,  48, calc_step::property},
    {"!",  link,          48,  48, calc_step::child},
    {"+",  infix,         17,  17, calc_step::add},
    {"-",  infix,         17,  17, calc_step::subtract},
    {"*",  infix,         18,  18, calc_step::multiply},
    {"/",  infix,         18,  18, calc_step::divide},
    {"^",  infix,         27,  28, calc_step::power},
    {"##", infix,         33,  33, calc_step::concatenate},
    {"(",  call,          0,   43, calc_step::call_or_substring, ")"},
    {"[[", subscript,     0,   43, calc_step::element_subscript, "]]"},
    {"[",  subscript,     0,   43, calc_step::subscript, "]"},
};
// clang-format on

const calc_token_rec* find_token(std::span<const calc_token_rec> table, std::string_view text) {
    for (const calc_token_rec& token : table) {
        if (text.starts_with(token.text.front()) && text.starts_with(token.text)) return &token;
    }
    return nullptr;
}

}  // namespace

const calc_token_rec builtin_call_token = {"(", call, 0, 49, calc_step::builtin, ")"};
const calc_token_rec end_token = {"", terminator, 255, 1};
const calc_token_rec implicit_concatenation_token = {"", infix, 33, 33, calc_step::concatenate};
const calc_token_rec implicit_join_token = {"", argument_join, 2, 2, calc_step::join};

const calc_token_rec* find_prefix_token(std::string_view text) { return find_token(prefix_tokens, text); }
const calc_token_rec* find_token_after_operand(std::string_view text) { return find_token(tokens_after_operand, text); }

}  // namespace kov
