#pragma once

namespace kov {

// Adds tab controls to the graphs, their cards to the widget classes, and the opcodes of both.
void wc_install_tab_controls();

}  // namespace kov
