#pragma once

namespace kov {

// Registers the KPL functions that give the application its windows.
void mw_install_window_functions();

}  // namespace kov
