#include "dm/odbc/procedure_call.h"

#include <algorithm>

#include "dm/tokens.h"
#include "runtime/text.h"

namespace kov::odbc {
namespace {

constexpr std::string_view output_word = "OUTPUT";
constexpr size_t shortest_output_word = 3;  // "OUT"
constexpr std::string_view both_ways_words[] = {"INOUT", "INPUTOUTPUT", "INPUT_OUTPUT"};

bool is_direction_word(std::string_view word) {
    const bool is_output = word.size() >= shortest_output_word && output_word.starts_with(word);
    return is_output || std::ranges::find(both_ways_words, word) != std::end(both_ways_words);
}

std::string without_direction_words(std::string_view text) {
    std::string result;
    bool quoted = false;
    while (!text.empty()) {
        const char next = text.front();
        result += next;
        text.remove_prefix(1);
        quoted ^= next == '\'';
        if (quoted || next != '?') continue;

        std::string_view after = text;
        const std::string word = dm_token_ident(after);
        if (!is_direction_word(word)) continue;
        const size_t blanks = text.size() - rt_skip_blanks(text).size();
        result += text.substr(0, blanks);
        text.remove_prefix(blanks + word.size());
    }
    return result;
}

}  // namespace

std::optional<ProcedureCall> as_procedure_call(std::string_view statement, bool has_outputs) {
    std::string_view rest = statement = trim(statement);
    const bool braced = statement.ends_with('}') && dm_token_char(rest, '{');
    const bool has_return_value = dm_token_char(rest, '?');
    if ((has_return_value && !dm_token_char(rest, '=')) || !dm_token_is(rest, "CALL")) return std::nullopt;

    const std::string text =
        has_outputs || has_return_value ? without_direction_words(statement) : std::string(statement);
    return ProcedureCall{braced ? text : "{" + text + "}", has_return_value};
}

}  // namespace kov::odbc
