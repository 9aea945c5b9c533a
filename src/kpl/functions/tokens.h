// The words of an argument list such as `one, "two words" three)`.
#pragma once

#include <string>
#include <string_view>

namespace kov {

// Takes the next token: a quoted text with its quotes, or a run up to a blank, a comma or ")". Closing parentheses,
// blanks and one comma after it are skipped. Empty when there is none.
std::string_view kpl_next_token(std::string_view& cursor);

// A token's text: without its quotes and backslash escapes when it is quoted, else as it stands.
std::string kpl_copy_token(std::string_view token);

}  // namespace kov
