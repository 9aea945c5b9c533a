// The records of what happens on screens: to screens, local data blocks, keys, fields, groups and grids.
#pragma once

#include <optional>
#include <string>

#include "kpl/trace/event_describer.h"

namespace kov {

std::optional<TraceRecord> describe_screen_event(const TraceEvent& event);

// The key's name; an asterisk for a character that is typed into a password field.
std::string describe_key(int key);

// Among the grids of its screen, from 1.
int grid_position(const box_rec& grid);

}  // namespace kov
