// Screens that the application asked to keep in memory between uses.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "screen/windows/window_open.h"

namespace kov {

// Opens the record kept under that name; for a base form an open screen of that name serves too. False when there
// is no such record.
bool scr_resident_reopen(std::string_view name, OpenPlace place);

// Counts the names registered and dropped, so that a key taken earlier can tell that it may no longer be the one.
inline std::uint64_t scr_resident_names_changed = 0;

// The name under which a closing screen would be kept, taken before the close goes on (it may run out of memory);
// nothing when no name is registered.
std::optional<std::string> scr_resident_key(const screen_rec& screen);

// The record kept under that key, which keeping another screen under it would replace; null when none.
screen_rec* scr_resident_kept(std::string_view key);

// Takes over a closing screen when its key is still registered; needs no memory. A record that it replaces is handed
// back, for the caller to free.
bool scr_resident_keep(screen_rec& screen, std::string_view key, screen_rec*& replaced);

// Drops every name and frees the kept records.
void scr_resident_clear();

}  // namespace kov
