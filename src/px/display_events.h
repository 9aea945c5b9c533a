#pragma once

namespace kov {

// The display hook of the presentation interface.
int px_display_event(unsigned code, int argument, void* data);

}  // namespace kov
