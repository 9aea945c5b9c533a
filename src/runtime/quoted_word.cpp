#include "runtime/quoted_word.h"

namespace kov {

std::string quoted_word(std::string_view word, const WordQuoting& quoting) {
    const auto among = [](std::string_view characters, char c) { return characters.find(c) != std::string_view::npos; };
    std::string quoted(1, quoting.quote);
    size_t backslashes = 0;
    for (const char c : word) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        const bool escaped = c == quoting.quote || among(quoting.escaped, c);
        quoted.append(escaped || among(quoting.escapable, c) ? 2 * backslashes : backslashes, '\\');
        backslashes = 0;
        if (escaped) quoted += '\\';
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + quoting.quote;
}

}  // namespace kov
