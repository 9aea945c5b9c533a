#pragma once

#include "runtime/platform_hook.h"

namespace kov {

// Serves the screen manager in place of a terminal. While it waits for a key it brings the windows in line with the
// screens and lets the window system work, which is the only time that window procedures run.
int px_input_callback(PlatformRequest request, int argument, void* data);

}  // namespace kov
