// The user's stay on a help or selection screen, which must be the current screen when it begins.
#pragma once

#include <optional>
#include <string>

#include "objects/ids.h"

namespace kov {

class TransferList;

// Runs until the user leaves the screen, which may still be open afterwards. A choice is collected into `transfers`.
void help_run_selection(TransferList& transfers, const std::string& wanted_text);

// The same for a help screen. When it has a single field to type into, that takes the edits and the text of the field
// that asked (if any); the text is answered when the user confirms it.
std::optional<std::string> help_run_screen(std::optional<ObjectId> asking_field, const std::string& text);

}  // namespace kov
