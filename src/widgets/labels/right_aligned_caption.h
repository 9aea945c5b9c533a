// Right-aligned captions of static controls, drawn by us. The control's own drawing measures a caption by one rule
// and draws it by another, so that a long amount's last digits can end up beyond the right edge.
#pragma once

#include <windows.h>

#include <optional>

#include "mswin/window_records.h"

namespace kov {

// For a static control of style SS_RIGHT: answers the messages on which the control would draw, and draws the
// caption so that it ends at the right edge of the client area; a caption wider than the window loses its
// beginning. Nothing for other messages, or for a control aligned otherwise.
std::optional<LRESULT> wc_right_aligned_caption_message(const WindowMessage& event);

}  // namespace kov
