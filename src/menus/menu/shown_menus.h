// What the character display shows of an installed menu. It is a copy, so application code that runs while the menus
// are open may change or free the real ones.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "menus/menu/records.h"

namespace kov {

// What the system item of the bar opens.
inline constexpr const char* viewport_menu_name = "sm_viewport_menu";

struct ShownItem {
    bool is(MenuFlag flag) const { return flags.has(flag); }

    int type = MI_ACTION_BTTN;
    Flags<MenuFlag> flags = MenuFlag::active;
    std::string label = {};
    int mnemonic = no_mnemonic;
    std::string status_text = {};
    std::optional<size_t> submenu = std::nullopt;  // an index of the shown menus
    std::string control = {};
    std::string key_label = {};
    std::string help_tag = {};
    std::string extended_help_tag = {};
};

struct ShownMenu {
    std::string title, help_tag, extended_help_tag, entry_function, exit_function;
    std::vector<ShownItem> items;
};

// The install's own menu comes first, then every submenu that can be reached. Null stands for an empty menu.
using ShownMenus = std::vector<ShownMenu>;
ShownMenus menu_shown_popup(const menu_install_rec& install);
// The same with the system item in front, when the options ask for it.
ShownMenus menu_shown_bar(const menu_install_rec* install);

}  // namespace kov
