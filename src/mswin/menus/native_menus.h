// What the menu bars, their entries and their commands share.
#pragma once

#include <windows.h>

namespace kov {

struct menu_item_rec;

// Command ids. That of a standard Edit entry is its item type.
inline constexpr UINT arrange_icons_command = 100;
inline constexpr UINT tile_command = 101;
inline constexpr UINT cascade_command = 102;
inline constexpr UINT first_item_command = 1000;  // plus the item's index
inline constexpr UINT last_item_command = 0xEFFF;

UINT mw_menu_item_command(const menu_item_rec& item);

// An empty bar, which is not shown yet.
HMENU mw_menu_bar_create();
bool mw_menu_is_bar(HMENU menu);
// Whether the menu is the frame's bar and begins with the system menu of a maximised screen.
bool mw_mdi_has_child_sysmenu(HMENU menu);
// Whether a submenu of a bar lists the open screens. When the shown bar loses its list, the frame is given the bar
// again at once, so that the submenu can then be destroyed.
void mw_menu_window_list_set(HMENU submenu, bool on);

// Greys the standard Edit entries that cannot apply to the current field.
void mw_edit_menu_update(HMENU menu);

// The frame's menu bar is drawn again once the messages that wait have been taken, however often it changed: every
// drawing makes the frame lay out its children and paint them anew.
void mw_frame_menu_redraw_later();
void mw_frame_menu_redraw_pending();

}  // namespace kov
