#pragma once

#include <windows.h>

#include <string>

#include "px/opcodes.h"

namespace kov {

// Shows a message until the user answers it, and queues the answer as a key.
void mw_message_box(MessageKind kind, const MessageRequest& request);

// The dialog for a message with buttons of its own. Answers the id of the one pressed, or 0 when it cannot be shown.
int mw_message_dialog(HWND owner, const MessageRequest& request, const std::string& caption);

}  // namespace kov
