// What find_screen needs to hear of the window stack. It answers the same however many windows are open, while the
// stack stays as it is: it keeps its last answers until then.
#pragma once

namespace kov {

// Whoever links screens into the window stack, takes them out or moves them on it, or changes the links of one, says
// so here.
void scr_stack_changed();

}  // namespace kov
