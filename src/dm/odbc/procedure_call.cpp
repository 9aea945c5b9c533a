#include "dm/odbc/procedure_call.h"

#include <algorithm>

#include "dm/tokens.h"
#include "runtime/text.h"

namespace kov::odbc {
namespace {

constexpr std::string_view direction_words[] = {"OUT", "OUTPUT", "INOUT", "INPUTOUTPUT", "INPUT_OUTPUT"};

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
        if (std::ranges::find(direction_words, word) == std::end(direction_words)) continue;
        const size_t blanks = text.size() - rt_skip_blanks(text).size();
        result += text.substr(0, blanks);
        text.remove_prefix(blanks + word.size());
    }
    return result;
}

}  // namespace

std::optional<ProcedureCall> as_procedure_call(std::string_view statement) {
    std::string_view rest = statement = trim(statement);
    const bool braced = statement.ends_with('}') && dm_token_char(rest, '{');
    const bool has_return_value = dm_token_char(rest, '?');
    if ((has_return_value && !dm_token_char(rest, '=')) || !dm_token_is(rest, "CALL")) return std::nullopt;

    const std::string text = without_direction_words(statement);
    return ProcedureCall{braced ? text : "{" + text + "}", has_return_value};
}

}  // namespace kov::odbc
