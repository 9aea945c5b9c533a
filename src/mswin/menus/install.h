#pragma once

namespace kov {

// Native menus, and the toolbars and splitters of the library that draws them.
void mw_install_menus();

// Its parts.
void mw_install_menu_bars();
void mw_install_menu_entries();
void mw_install_menu_commands();
void mw_install_toolbars();
void mw_install_splitters();

}  // namespace kov
