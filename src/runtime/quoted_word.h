// Words quoted for a reader that takes a backslash as an escape, such as a command line's or an invocation's.
#pragma once

#include <string>
#include <string_view>

namespace kov {

// What the reader takes as escaped after a backslash: the quote that encloses the word, each of `escaped`, which the
// word carries behind a backslash as well, and each of `escapable`, which it carries as they are.
struct WordQuoting {
    char quote = '"';
    std::string_view escaped;
    std::string_view escapable;
};

// The word between two quotes, the quote and each of `escaped` within it behind a backslash. The word's own
// backslashes are doubled where they would escape what follows them (one of those characters, one of `escapable` or
// the closing quote), so that they read as they were; any other backslash stays single, as a path's separators do.
std::string quoted_word(std::string_view word, const WordQuoting& quoting);

}  // namespace kov
