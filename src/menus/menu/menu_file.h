// Menu files: a block for each menu, followed by blocks of its items.
#pragma once

#include "menus/menu/records.h"
#include "runtime/qz/stream.h"

namespace kov {

enum MenuFileTag : int { menu_block_tag = 1, menu_items_tag = 2 };

enum MenuFileResult : int { menu_file_read = 0, menu_file_foreign = -1, menu_file_damaged = -6 };

// Fills an empty script. A MenuFileResult, or SM_BAD_VERSION for a file that is too old.
int menu_read_menu_file(KFILE& stream, menu_script_rec& script);

// Makes `menu` the submenu of the script's items that name it.
void menu_link_submenu(menu_script_rec& script, menu_rec& menu);

}  // namespace kov
