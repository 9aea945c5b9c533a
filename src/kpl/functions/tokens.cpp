#include "kpl/functions/tokens.h"

#include <algorithm>

#include "fields/scanning.h"
#include "runtime/text.h"

namespace kov {

std::string_view kpl_next_token(std::string_view& cursor) {
    cursor = rt_skip_blanks(cursor);
    std::string_view rest = cursor;
    if (!rest.empty() && ref_is_quote(rest.front())) {
        if (!ref_scan_quoted(rest)) rest = cursor.substr(cursor.size());
    } else {
        rest = {std::ranges::find_if(rest, [](char c) { return is_space(c) || c == ',' || c == ')'; }), rest.end()};
    }
    const std::string_view token = cursor.substr(0, cursor.size() - rest.size());

    while (rest.starts_with(')')) rest.remove_prefix(1);
    rest = rt_skip_blanks(rest);
    cursor = rest.substr(rest.starts_with(',') ? 1 : 0);
    return token;
}

std::string kpl_copy_token(std::string_view token) {
    if (token.empty() || !ref_is_quote(token.front())) return std::string(token);
    std::string_view cursor = token;
    return ref_scan_quoted(cursor).value_or(std::string(token.substr(1)));
}

}  // namespace kov
