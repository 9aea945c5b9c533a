// What the interface hangs on the menu manager's records.
#pragma once

#include <memory>
#include <vector>

#include "menus/menu/records.h"

namespace kov {

struct px_form_rec;

// On an appearance of a menu: the native menus that show it.
struct px_menu_rec : attr_rec {
    ~px_menu_rec() override;

    void* bar_handle = nullptr;
    void* popup_handle = nullptr;
};

// On the root of an install that has been a menu bar.
struct px_bar_rec : attr_rec {
    void* toolbar = nullptr;
    std::vector<const menu_item_rec*> tools;  // in the toolbar, by tool number
};

// Null while there is none.
inline px_menu_rec* px_menu_of(const menu_node_rec& node) { return static_cast<px_menu_rec*>(node.px.get()); }
inline px_bar_rec* px_bar_of(const menu_instance_rec& root) { return static_cast<px_bar_rec*>(root.px.get()); }

// A hidden item stays in the menus only when it stands for the entries of the window system's own.
bool px_menu_item_visible(const menu_item_rec& item);

// The root of the pop-up menu that was shown last, or null.
inline menu_instance_rec* px_current_popup = nullptr;

}  // namespace kov
