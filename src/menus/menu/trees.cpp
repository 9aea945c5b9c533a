#include "menus/menu/trees.h"

#include <algorithm>
#include <utility>

#include "menus/menu/manager.h"
#include "menus/menu/scripts.h"
#include "runtime/display_hook.h"

namespace kov {
namespace {

constexpr const char* null_menu_name = "_null_menu";

void announce(Notice<const MenuNotice> notice, Flags<ItemPlace> places, const MenuNotice& data) {
    send_notice(notice, places.bits(), &data);
}

ptrdiff_t position_in(const menu_rec& menu, const menu_item_rec* item) {
    return std::ranges::find(menu.items, item, &std::unique_ptr<menu_item_rec>::get) - menu.items.begin();
}

// The positions of the items that lead from the root to the entry's.
std::vector<ptrdiff_t> path_to(const menu_toolbar_entry& entry) {
    std::vector<ptrdiff_t> path;
    const menu_item_rec* item = entry.item;
    for (const menu_node_rec* node = entry.node; node; node = node->owner->parent) {
        path.insert(path.begin(), position_in(*node->menu, item));
        item = node->owner->item;
    }
    return path;
}

bool precedes(const menu_toolbar_entry& a, const menu_toolbar_entry& b) {
    return a.item->order != b.item->order ? a.item->order < b.item->order : path_to(a) < path_to(b);
}

bool add_to_toolbar(menu_node_rec& node, menu_item_rec& item) {
    if (!item.flags.has(MenuFlag::on_toolbar) || node.install->scope == MNS_FIELD) return false;
    std::vector<menu_toolbar_entry>& toolbar = node.install->root.toolbar;
    const menu_toolbar_entry entry{&item, &node};
    toolbar.insert(std::ranges::upper_bound(toolbar, entry, precedes), entry);
    return true;
}

// False when showing `submenu` below the node would close a cycle or nest too deeply.
bool may_hang_below(const menu_node_rec& parent, const menu_rec& submenu) {
    int depth = 0;
    for (const menu_node_rec* node = &parent; node; node = node->owner->parent) {
        if (node->menu == &submenu || ++depth >= deepest_submenu) return false;
    }
    return true;
}

void grow_branch(menu_node_rec& parent, menu_item_rec& item);

void grow_node(menu_instance_rec& owner, menu_rec& menu) {
    owner.node = std::make_unique<menu_node_rec>();
    menu_node_rec& node = *owner.node;
    node.menu = &menu;
    node.owner = &owner;
    node.install = owner.install;
    menu.nodes.insert(menu.nodes.begin(), &node);
    // A new install's toolbar is announced as a whole, with the install.
    const bool is_shown = node.install == menu_bar_install();
    for (const auto& item : menu.items) {
        if (add_to_toolbar(node, *item) && is_shown) {
            announce(PX_EV_MENU_ITEM_ADD, ItemPlace::toolbar, {.menu = &menu, .item = item.get(), .node = &node});
        }
        grow_branch(node, *item);
    }
}

void grow_branch(menu_node_rec& parent, menu_item_rec& item) {
    if (item.type != MI_SUBMENU || parent.instance_of(item)) return;
    menu_instance_rec& instance = *parent.children.emplace_back(std::make_unique<menu_instance_rec>());
    instance.item = &item;
    instance.parent = &parent;
    instance.install = parent.install;
    item.instances.insert(item.instances.begin(), &instance);
    menu_rec* const submenu = menu_resolve_submenu(item, parent.install->scope);
    if (submenu && may_hang_below(parent, *submenu)) grow_node(instance, *submenu);
}

enum class Pruning { of_a_branch, of_the_install, of_the_menu };

void prune_instance(menu_instance_rec& instance, Pruning why);

void prune_node(menu_instance_rec& owner, Pruning why) {
    menu_node_rec* const node = owner.node.get();
    if (!node) return;
    while (!node->children.empty()) prune_instance(*node->children.front(), why);

    std::vector<menu_toolbar_entry>& toolbar = node->install->root.toolbar;
    for (auto entry = toolbar.begin();
         (entry = std::ranges::find(entry, toolbar.end(), node, &menu_toolbar_entry::node)) != toolbar.end();) {
        if (why == Pruning::of_a_branch) {
            announce(PX_EV_MENU_ITEM_REMOVE, ItemPlace::toolbar,
                     {.menu = node->menu, .item = entry->item, .node = node});
        }
        entry = toolbar.erase(entry);
    }
    announce(why == Pruning::of_the_menu ? PX_EV_MENU_DELETE : PX_EV_MENU_REMOVE, {},
             {.menu = node->menu, .node = node});
    std::erase(node->menu->nodes, node);
    owner.node.reset();
}

void prune_instance(menu_instance_rec& instance, Pruning why) {
    prune_node(instance, why);
    std::erase(instance.item->instances, &instance);
    auto& siblings = instance.parent->children;
    siblings.erase(std::ranges::find(siblings, &instance, &std::unique_ptr<menu_instance_rec>::get));
}

void prune_branches(menu_item_rec& item) {
    while (!item.instances.empty()) prune_instance(*item.instances.front(), Pruning::of_a_branch);
}

}  // namespace

menu_instance_rec* menu_node_rec::instance_of(const menu_item_rec& item) const {
    const auto found = std::ranges::find(item.instances, install, &menu_instance_rec::install);
    return found == item.instances.end() ? nullptr : *found;
}

menu_install_rec::~menu_install_rec() {
    prune_node(root, Pruning::of_the_install);
    announce(PX_EV_MENU_NODE_FREE, {}, {.root = &root});
}

menu_rec* menu_resolve_submenu(const menu_item_rec& item, int scope) {
    if (item.submenu) return item.submenu;
    const char* const name = item.submenu_name ? item.submenu_name->c_str() : null_menu_name;
    if (scope == MNS_SCREEN || scope == MNS_FIELD) {
        if (const Found<menu_rec> menu = menu_find_menu(MNL_SCREEN, nullptr, name)) return menu.record;
    }
    return menu_find_menu(MNL_APPLIC, nullptr, name).record;
}

menu_rec* menu_submenu_in(const menu_install_rec& install, const menu_item_rec& item) {
    const menu_instance_rec* const instance = install.root.node ? install.root.node->instance_of(item) : nullptr;
    return instance && instance->node ? instance->node->menu : item.submenu;
}

void menu_build_tree(menu_install_rec& install, menu_rec& menu) {
    install.root.install = &install;
    grow_node(install.root, menu);
}

void menu_rebuild_branches(menu_rec& menu, menu_item_rec& item) {
    prune_branches(item);
    for (menu_node_rec* const node : std::vector(menu.nodes)) grow_branch(*node, item);
}

void menu_add_to_toolbars(menu_rec& menu, menu_item_rec& item) {
    for (menu_node_rec* const node : menu.nodes) add_to_toolbar(*node, item);
}

void menu_remove_from_toolbars(menu_rec& menu, const menu_item_rec& item) {
    for (menu_node_rec* const node : menu.nodes) {
        std::erase_if(node->install->root.toolbar,
                      [&](const menu_toolbar_entry& entry) { return entry.item == &item; });
    }
}

void menu_release_item(menu_rec& menu, menu_item_rec& item) {
    prune_branches(item);
    announce(PX_EV_MENU_ITEM_REMOVE, ItemPlace::existence, {.menu = &menu, .item = &item});
    menu_remove_from_toolbars(menu, item);
}

void menu_release_menu(menu_rec& menu) {
    // From the back, so that the positions of the items that are left stay true.
    for (; !menu.items.empty(); menu.items.pop_back()) menu_release_item(menu, *menu.items.back());
    while (!menu.nodes.empty()) {
        menu.nodes.front()->install->changed = true;
        prune_node(*menu.nodes.front()->owner, Pruning::of_the_menu);
    }
}

}  // namespace kov
