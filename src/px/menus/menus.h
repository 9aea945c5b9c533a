// What the window system's menus and toolbars call back. It reads an item's properties from the item itself.
#pragma once

#include <string>

#include "menus/menu/records.h"
#include "px/opcodes.h"

namespace kov {

// Each fills a native menu or toolbar with one opcode for each item, and answers 0 or the first failure.
int px_menu_build(menu_instance_rec& instance, void* native_menu);
int px_menu_popup_fill(void* native_menu);
int px_menu_toolbar_fill(const px_menu_request_rec& request, void* toolbar);

// Every item that has been shown has a small number of its own, for as long as it exists.
int px_menu_item_index(const menu_item_rec& item);
const menu_item_rec* px_menu_table_get(int index);
// The indexes of the items gone since the last call may be given again: no bar that showed them is left.
void px_menu_indexes_release();
// The appearance of a menu that a native menu shows; null when it is none of ours.
const menu_node_rec* px_menu_node_of_handle(const void* native_menu);

// Translated for output.
std::string px_menu_item_label(const menu_item_rec& item);

// What the user does in a menu.
void px_menu_item_chosen(const menu_item_rec& item);
void px_menu_entry_function(const menu_node_rec& node);
void px_menu_exit_function(const menu_node_rec& node);
// Shows the item's status text; without an item, or a text, the status line shows what it otherwise would.
void px_menu_status_text(const menu_item_rec* item);
inline void px_menu_status_clear() { px_menu_status_text(nullptr); }
void px_menu_help(const menu_item_rec& item);

// The bar has changed, and is to be drawn again at the next synchronisation.
void px_menu_request_redraw();

}  // namespace kov
