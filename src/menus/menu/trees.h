// Growing and pruning the trees of installed menus, with their toolbars. The presentation interface is told of each
// node before it goes.
#pragma once

#include "menus/menu/records.h"

namespace kov {

// Submenus nested deeper than this count as missing.
inline constexpr int deepest_submenu = 64;

// The submenu that an item opens in a scope: the one of its own script, else one of that name in any script.
menu_rec* menu_resolve_submenu(const menu_item_rec& item, int scope);

// The submenu that an item shows in an install's tree, else the one of its own script.
menu_rec* menu_submenu_in(const menu_install_rec& install, const menu_item_rec& item);

void menu_build_tree(menu_install_rec& install, menu_rec& menu);
// After an item's submenu changed: grows its branch anew wherever its menu is installed.
void menu_rebuild_branches(menu_rec& menu, menu_item_rec& item);

// In the toolbar of every install of its menu. These two send no notice.
void menu_add_to_toolbars(menu_rec& menu, menu_item_rec& item);
void menu_remove_from_toolbars(menu_rec& menu, const menu_item_rec& item);

// Take a record out of every tree before it is destroyed. An install whose own menu goes becomes void.
void menu_release_item(menu_rec& menu, menu_item_rec& item);
void menu_release_menu(menu_rec& menu);

}  // namespace kov
