// The report part of a screen source: its cell size, inclusions and report structure.
#pragma once

#include <initializer_list>
#include <string_view>

#include "kovpack/source.h"

namespace kov {
struct screen_rec;
}

namespace kov::pack {

// Makes the report writer's properties and the names of a report widget's settings known.
void report_install();
// Builds the structure of the source's reports and stores it in the screen. Nothing for a source without one.
void build_report(screen_rec& screen, const Value& source);

}  // namespace kov::pack
