// Report files that a report screen includes: their structures join the screen's, and their widgets, texts, boxes
// and KPL module are appended below its own.
#pragma once

#include <string>
#include <vector>

namespace kov {

struct screen_rec;

// Brings in every file of the screen's inclusion list. `running` names the report files of the run and its parents.
// 0, or a negative failure code.
int rw_inclusions_merge(screen_rec& screen, const std::vector<std::string>& running);
// Appends one included screen's material to a report screen.
int rw_inclusion_merge(screen_rec& report, const screen_rec& included, bool running);

}  // namespace kov
