// The regular expressions of character filters and field patterns.
#pragma once

#include <string_view>

namespace kov {

enum class PatternMatch { no, yes, bad_pattern };

// Whether the whole text matches an ECMAScript regular expression.
PatternMatch val_match_pattern(std::string_view pattern, std::string_view text);

}  // namespace kov
