#pragma once

#include <string_view>

#include "runtime/text.h"

namespace kov {

// Skips blanks and then, if it is there, the character and the blanks after it.
inline bool skip_character(std::string_view& cursor, char c) {
    cursor = rt_skip_blanks(cursor);
    if (!cursor.starts_with(c)) return false;
    cursor = rt_skip_blanks(cursor.substr(1));
    return true;
}

}  // namespace kov
