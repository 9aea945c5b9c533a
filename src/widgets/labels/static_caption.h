// Captions of static controls, drawn by us. The control's own drawing measures a caption by one rule and draws it by
// another, so that a caption can end beyond the width that it was measured to need: a long amount's last digits, or
// the last stroke of a label's last letter, are cut at the window's edge.
#pragma once

#include <windows.h>

#include <optional>

#include "mswin/window_records.h"

namespace kov {

// For a static control of style SS_LEFTNOWORDWRAP, SS_CENTER or SS_RIGHT: answers the messages on which the control
// would draw, and draws a one-line caption character by character where the measured widths say, from the left edge,
// centred, or ending at the right edge of the client area; a caption wider than the window loses its end, both ends
// or its beginning. A caption of several lines is drawn as the control would. Nothing for other messages, or for a
// control of another style.
std::optional<LRESULT> wc_static_caption_message(const WindowMessage& event);

}  // namespace kov
