// Menu files: a block for each menu, followed by blocks of its items.
#pragma once

#include <string>
#include <string_view>

#include "menus/menu/records.h"
#include "runtime/qz/stream.h"

namespace kov {

enum MenuFileTag : int { menu_block_tag = 1, menu_items_tag = 2 };

enum MenuFileResult : int { menu_file_read = 0, menu_file_foreign = -1, menu_file_damaged = -6 };

// Fills an empty script. A MenuFileResult, or SM_BAD_VERSION for a file that is too old.
int menu_read_menu_file(KFILE& stream, menu_script_rec& script);

// Sets `text` to the message for a reading failure, with the file's name in brackets when one is given, and answers
// -5 (no memory), -1 (damaged data), -2 (no such menu) or -4 (unreadable). Code 0 leaves the text alone and answers 0.
int menu_format_read_error(std::string& text, int code, std::string_view file_name = {});

// Makes `menu` the submenu of the script's items that name it.
void menu_link_submenu(menu_script_rec& script, menu_rec& menu);

}  // namespace kov
