#include "fields/patterns.h"

#include <map>
#include <regex>
#include <string>

#include "runtime/memory.h"

namespace kov {
namespace {

constexpr std::size_t most_cached_patterns = 64;

const std::regex& compiled(std::string_view pattern) {
    auto& cache = immortal<std::map<std::string, std::regex, std::less<>>>();
    if (const auto found = cache.find(pattern); found != cache.end()) return found->second;
    if (cache.size() == most_cached_patterns) cache.clear();
    return cache.emplace(pattern, std::regex(pattern.begin(), pattern.end(), std::regex::nosubs)).first->second;
}

}  // namespace

PatternMatch val_match_pattern(std::string_view pattern, std::string_view text) {
    try {
        return std::regex_match(text.begin(), text.end(), compiled(pattern)) ? PatternMatch::yes : PatternMatch::no;
    } catch (const std::regex_error&) {
        return PatternMatch::bad_pattern;
    }
}

}  // namespace kov
