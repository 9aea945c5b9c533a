// Chart settings as properties.
#pragma once

#include <optional>
#include <string>

#include "widgets/chart/properties/descriptors.h"

namespace kov {

struct screen_rec;

// Registers the properties and their constants, and has the settings follow their widgets into files and copies.
void chart_props_install();

// The message for a text that the property does not take.
std::optional<std::string> chart_text_problem(screen_rec& screen, ChartTag tag, const std::string& text);

}  // namespace kov
