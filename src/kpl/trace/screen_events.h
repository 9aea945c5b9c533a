// The records of what happens on screens: to screens, local data blocks, keys, fields, groups and grids.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "kpl/trace/event_describer.h"

namespace kov {

std::optional<TraceRecord> describe_screen_event(const TraceEvent& event);

// An asterisk in place of a character that is typed into a password field; any other key as it is.
int concealed(int key);
// Whether a password field of the current screen holds the text.
bool is_secret_text(std::string_view text);

// The name of the concealed key.
std::string describe_key(int key);

// Among the grids of its screen, from 1.
int grid_position(const box_rec& grid);

}  // namespace kov
