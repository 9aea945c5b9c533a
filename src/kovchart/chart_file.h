// The "kovchartV" file: see docs/charts.md.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kovchart/chart.h"

namespace kov::chart {

// Whether every member has a value that can be drawn and saved.
bool is_valid(const Chart& chart);

std::string write_chart(const Chart& chart);
// Nothing for a damaged file.
std::optional<Chart> read_chart(std::string_view file);

// The members' bytes with the signature before them and the checksum behind.
std::string sealed(std::string_view members);

}  // namespace kov::chart
