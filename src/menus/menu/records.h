// Menus and items, and the trees that installing a menu grows over them. Only the menu manager changes them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <kov/menus.h>

#include "objects/attributes.h"
#include "runtime/flags.h"

namespace kov {

struct menu_install_rec;
struct menu_instance_rec;
struct menu_node_rec;
struct menu_rec;
struct screen_rec;

// An unset text is not an empty one: reading it answers MNERR_NULL.
using MenuText = std::optional<std::string>;
// What the presentation interface hangs on a record; destroyed with the record.
using MenuAttachment = std::unique_ptr<attr_rec>;

// Flags of items. A menu's flags are the defaults for its new items, and two of its own.
enum class MenuFlag : uint16_t {
    separator_style = 0x1F,
    external = 0x40,  // a menu that is found only through its script's name
    tear_off = 0x80,
    active = 0x100,
    indicator = 0x200,
    is_help = 0x400,
    show_accelerator = 0x800,
    accelerator_active = 0x1000,
    right_to_left = 0x2000,
    hidden_in_menus = 0x4000,
    on_toolbar = 0x8000,
};

inline constexpr int default_item_order = 100;
inline constexpr int no_mnemonic = -1;

struct menu_item_rec {
    // The mnemonic's position in the label; no_mnemonic when it lies outside.
    int mnemonic_position() const {
        return label && mnemonic >= 0 && static_cast<size_t>(mnemonic) < label->size() ? mnemonic : no_mnemonic;
    }

    int type = MI_ACTION_BTTN;
    Flags<MenuFlag> flags;
    int mnemonic = no_mnemonic;
    int accelerator = 0;
    int order = default_item_order;
    MenuText name, label, control, submenu_name, status_text, help_tag, extended_help_tag, memo, tm_class;
    MenuText active_picture, inactive_picture, armed_picture, hot_picture, button_label, tooltip, toolbar_name;

    menu_rec* submenu = nullptr;                // the menu of that name in the item's own script
    std::vector<menu_instance_rec*> instances;  // at most one for each install
    MenuAttachment px;
};

struct menu_rec {
    MenuText name, title, help_tag, extended_help_tag, entry_function, exit_function;
    Flags<MenuFlag> flags;
    std::vector<std::unique_ptr<menu_item_rec>> items;

    bool changed = false;               // since the menu bar was built
    std::vector<menu_node_rec*> nodes;  // every place where an installed tree shows the menu
    MenuAttachment px;
};

struct menu_script_rec {
    std::string name;
    std::vector<std::unique_ptr<menu_rec>> menus;
};

// One appearance of a menu in an installed tree.
struct menu_node_rec {
    // The instance of one of the menu's submenu items in the same install; null when it has none.
    menu_instance_rec* instance_of(const menu_item_rec& item) const;

    menu_rec* menu = nullptr;
    menu_instance_rec* owner = nullptr;
    menu_install_rec* install = nullptr;
    std::vector<std::unique_ptr<menu_instance_rec>> children;
    MenuAttachment px;
};

struct menu_toolbar_entry {
    menu_item_rec* item = nullptr;
    menu_node_rec* node = nullptr;  // of the menu that holds the item
};

// One appearance of a submenu item in an installed tree, or the tree's root.
struct menu_instance_rec {
    menu_item_rec* item = nullptr;    // null for the root
    menu_node_rec* parent = nullptr;  // null for the root
    menu_install_rec* install = nullptr;
    std::unique_ptr<menu_node_rec> node;      // null when the submenu is missing or would close a cycle
    std::vector<menu_toolbar_entry> toolbar;  // the root's only, in toolbar order
    MenuAttachment px;
};

// A menu installed in a scope. Shared by the scope's slot and by the screen or field that it was installed for.
struct menu_install_rec {
    menu_install_rec() = default;
    menu_install_rec(const menu_install_rec&) = delete;
    menu_install_rec& operator=(const menu_install_rec&) = delete;
    ~menu_install_rec();

    // Null once the menu has been freed: the install is then void, and is never shown again.
    menu_rec* menu() const { return root.node ? root.node->menu : nullptr; }

    int id = 0;
    int scope = MNS_APPLIC;
    int location = MNL_APPLIC;
    MenuText script_name, menu_name;
    bool changed = true;  // since the menu bar was built
    menu_instance_rec root;
};

// The data of the menu manager's display notices; what a notice does not concern is null.
struct MenuNotice {
    menu_rec* menu = nullptr;
    menu_item_rec* item = nullptr;
    // The node that is being freed. With an item: the notice is about this one appearance of it, not about all.
    menu_node_rec* node = nullptr;
    menu_instance_rec* root = nullptr;  // of the install that was made, became the bar, or is being freed
    screen_rec* owner = nullptr;        // the screen that a menu was installed for
};
// The argument of the notices that an item appeared or left.
enum class ItemPlace : int { menu = 1, toolbar = 2, existence = 4 };

}  // namespace kov
