#include "tm/relations.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "runtime/text.h"

namespace kov {
namespace {

bool is_quote(char c) { return c == '"' || c == '\'' || c == '`'; }
bool is_decimal_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

bool looks_numeric(std::string_view token) {
    if (token.empty()) return false;
    std::size_t at = token[0] == '+' || token[0] == '-' ? 1 : 0;
    if (at < token.size() && token[at] == '.') ++at;
    return at < token.size() && is_decimal_digit(token[at]);
}

// The next token, moving the cursor past it and the blanks after it; nothing at the end or for an open quote.
std::optional<std::string> next_token(std::string_view& cursor) {
    cursor = trim(cursor);
    if (cursor.empty()) return std::nullopt;
    std::size_t end = 0;
    if (is_quote(cursor[0])) {
        end = cursor.find(cursor[0], 1);
        if (end == std::string_view::npos) return std::nullopt;
        ++end;
    } else if (cursor.starts_with("::")) {
        end = 2;
        while (end < cursor.size() && cursor[end] != ' ' && cursor[end] != '[') ++end;
        if (end < cursor.size() && cursor[end] == '[') {
            const std::size_t close = cursor.find(']', end);
            if (close == std::string_view::npos) return std::nullopt;
            end = close + 1;
        }
    } else {
        end = std::min(cursor.find(' '), cursor.size());
    }
    std::string token(cursor.substr(0, end));
    cursor = trim(cursor.substr(end));
    return token;
}

}  // namespace

std::optional<Relation> tm_split_relation(std::string_view text) {
    Relation relation;
    std::optional<std::string> parent = next_token(text);
    std::optional<std::string> child = next_token(text);
    if (!parent || !child || text.empty()) return std::nullopt;
    relation.parent = std::move(*parent);
    relation.child = std::move(*child);
    relation.op = std::string(trim(text));
    const std::string_view side = relation.parent;
    relation.parent_kind = is_quote(side[0])        ? ParentSide::quoted
                           : side.starts_with("::") ? ParentSide::field_reference
                           : looks_numeric(side)    ? ParentSide::number
                                                    : ParentSide::column;
    return relation;
}

std::string tm_reference_field_name(std::string_view reference) {
    if (reference.starts_with("::")) reference.remove_prefix(2);
    return std::string(reference.substr(0, std::min(reference.find('['), reference.size())));
}

int tm_reference_subscript(std::string_view reference) {
    const std::size_t open = reference.find('[');
    if (open == std::string_view::npos) return 0;
    const std::string_view subscript = trim(reference.substr(open + 1, reference.find(']', open) - open - 1));
    if (subscript.empty() || subscript.size() > 10 ||
        !std::all_of(subscript.begin(), subscript.end(), is_decimal_digit)) {
        return 0;
    }
    const long long occurrence = std::strtoll(std::string(subscript).c_str(), nullptr, 10);
    return occurrence >= 1 && occurrence <= std::numeric_limits<std::int32_t>::max() ? static_cast<int>(occurrence) : 0;
}

bool tm_is_literal(std::string_view text) { return !text.empty() && (is_quote(text[0]) || looks_numeric(text)); }

std::optional<std::string> link_relation_token(std::string_view relation, int position) {
    std::optional<std::string> token;
    for (int at = 0; at <= position; ++at) {
        token = next_token(relation);
        if (!token) return std::nullopt;
    }
    return token;
}

}  // namespace kov
