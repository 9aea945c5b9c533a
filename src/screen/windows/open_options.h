// Requests that apply to the next screen made. Reading a screen clears them, whatever the outcome.
#pragma once

#include <optional>

#include "screen/windows/viewport.h"

namespace kov {

struct window_open_options_rec {
    bool sibling = false;              // the window becomes a sibling of the current one
    std::optional<Viewport> geometry;  // it is placed so, in place of the line and column it is opened at
    bool defer_entry = false;          // the caller runs `scr_screen_entry` later, or never
};

// To save and restore the requests around a call, copy the record or use a ScopedValue.
inline window_open_options_rec win_open_options;

}  // namespace kov
