// Screens that the application asked to keep in memory between uses.
#pragma once

#include <string_view>

#include "screen/windows/window_open.h"

namespace kov {

// Opens the record kept under that name; for a base form an open screen of that name serves too. False when there
// is no such record.
bool scr_resident_reopen(std::string_view name, OpenPlace place);

// Takes over a closing screen when its name is registered.
bool scr_resident_keep(screen_rec& screen);

// Drops every name and frees the kept records.
void scr_resident_clear();

}  // namespace kov
