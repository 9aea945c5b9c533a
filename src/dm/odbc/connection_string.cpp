#include "dm/odbc/connection_string.h"

#include <algorithm>

#include "runtime/text.h"

namespace kov::odbc {
namespace {

// `position` moves from the opening brace to behind the closing one.
std::string read_braced(std::string_view text, size_t& position) {
    std::string value;
    for (++position; position < text.size();) {
        const char next = text[position++];
        if (next == '}' && !text.substr(position).starts_with('}')) break;
        position += next == '}';
        value += next;
    }
    return value;
}

}  // namespace

std::string connection_pair(std::string_view key, std::string_view value) {
    if (value.empty()) return {};
    const bool needs_braces = value.find_first_of(";{}") != std::string_view::npos || trim(value) != value;
    return std::string(key) + "=" + (needs_braces ? "{" + replace_all(value, "}", "}}") + "}" : std::string(value)) +
           ";";
}

std::vector<ConnectionPair> split_connection_string(std::string_view text) {
    std::vector<ConnectionPair> pairs;
    while (!text.empty()) {
        size_t end = std::min(text.find_first_of("=;"), text.size());
        if (text.substr(end).starts_with('=')) {
            ConnectionPair& pair = pairs.emplace_back();
            pair.key = trim(text.substr(0, end));
            const size_t start = end = std::min(text.find_first_not_of(' ', end + 1), text.size());
            const bool braced = text.substr(start).starts_with('{');
            if (braced) pair.value = read_braced(text, end);
            end = std::min(text.find(';', end), text.size());
            if (!braced) pair.value = text.substr(start, end - start);
            pair.written = text.substr(0, end);
        }
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return pairs;
}

}  // namespace kov::odbc
