// The menus installed in each scope, and the choice of the menu bar among them.
#pragma once

#include <memory>

#include "menus/menu/records.h"

namespace kov {

constexpr bool menu_is_scope(int scope) { return scope >= 0 && scope < MNS_SCOPES; }

int menu_install(int scope, int locations, const char* script, const char* menu);
int menu_remove(int scope);

// Makes `install`, which a screen or field keeps, the scope's only one; null empties the scope.
void menu_reinstate(int scope, std::shared_ptr<menu_install_rec> install);

// These two leave it to the caller to rebuild the bar.
// Takes the install of a screen or field that is going away out of its scope.
void menu_withdraw_install(std::shared_ptr<menu_install_rec> install);
void menu_drop_void_installs();

// Chooses the scope that the bar shows, and has the bar redrawn if that or its menu changed.
void menu_rebuild_bar();

// Makes the mnemonics those of this menu.
void menu_build_mnemonic_table(const menu_rec& menu);

}  // namespace kov
