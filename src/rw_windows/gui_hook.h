// The report writer's services of the window system: what the portable engine asks through its GUI slot.
#pragma once

#include "rw/gui_hooks.h"

namespace kov {

// The entry stored in rw_gui_hook. Operations it does not offer answer 0 and change nothing.
int rw_windows_gui_hook(GuiOp op, void* arg, void* data);

}  // namespace kov
