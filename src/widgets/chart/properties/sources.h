// Where a chart's values and labels come from: "=" and a list, or the name of a field, array or variable.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kov {

struct screen_rec;

// The list's separator is its second character when that is a punctuation mark or a blank, and otherwise a blank.
bool chart_source_is_literal(std::string_view source);
// Whether the name stands for something, seen from the chart's screen.
bool chart_source_exists(screen_rec& screen, std::string_view source);

std::vector<std::string> chart_source_texts(screen_rec& screen, std::string_view source);
// Without amount formatting, as the chart library reads numbers. Anything else becomes a word that is no number.
std::vector<std::string> chart_source_numbers(screen_rec& screen, std::string_view source);

}  // namespace kov
