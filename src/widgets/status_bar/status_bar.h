#pragma once

namespace kov {

// Gives the frame its status bar, and adds the opcodes of the status line.
void wc_install_status_bar();

}  // namespace kov
