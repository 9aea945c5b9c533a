// Keeps the native menu bars, pop-up menus and toolbars in step with the menu manager.
#pragma once

#include "px/opcodes.h"

namespace kov {

// For the notices.
void px_menu_installed(int scope, const MenuNotice& notice);
void px_menu_title_changed(int property, const MenuNotice& notice);
int px_menu_item_added(int places, const MenuNotice& notice);
void px_menu_item_removed(int places, const MenuNotice& notice);
void px_menu_item_changed(int property, const MenuNotice& notice);
void px_menu_node_freed(const MenuNotice& notice);
void px_menu_install_freed(const MenuNotice& notice);
int px_menu_pop_up();
void px_menu_show_toolbars(bool on);

// The step of a synchronisation.
void px_menu_sync();

// Sends a request about a native menu, during which the window system may ask for submenus to be built.
int px_menu_send(Opcode<const px_menu_request_rec> opcode, const px_menu_request_rec& request, bool in_popup);

// Hands the item on which help was asked for to the screen manager, before the HELP key, and takes it back after.
void px_menu_help_item_take();
void px_menu_help_item_clear();

}  // namespace kov
