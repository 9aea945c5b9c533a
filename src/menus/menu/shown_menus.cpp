#include "menus/menu/shown_menus.h"

#include <algorithm>
#include <unordered_map>

#include "menus/menu/trees.h"
#include "objects/options.h"
#include "objects/screen.h"
#include "runtime/format.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

ShownMenu empty_menu() {
    ShownMenu menu;
    menu.items.push_back({.flags = {}, .label = "     ", .status_text = "Desired submenu is not available or empty"});
    return menu;
}

ShownItem window_item(const screen_rec& window) {
    std::string_view label = window.items.has(ItemCode::title) ? window.items.text(ItemCode::title) : window.name;
    if (label.empty()) label = " <?> ";
    const std::optional<item_rec> mnemonic = scr_item_scan(window.items, ItemCode::mnemonic);
    return {.label = std::string(label),
            .mnemonic = mnemonic && mnemonic->byte(0) < label.size() ? mnemonic->byte(0) : no_mnemonic,
            .control = format_text("^wselect %d", win_stack_number(window))};
}

// The top window and its siblings.
void add_window_list(std::vector<ShownItem>& items) {
    for (const screen_rec* window = stack_top; window; window = window->below) {
        items.push_back(window_item(*window));
        if (!window->has(ScreenFlag::sibling)) break;
    }
}

bool has_something_to_choose(const menu_rec* menu) {
    return menu && std::ranges::any_of(menu->items, [](const auto& item) {
               return item->type == MI_SUBMENU || item->type == MI_ACTION_BTTN || item->type == MI_TOGGLE_BTTN ||
                      item->type == MT_WINDOWS_LIST;
           });
}

class Copier {
public:
    explicit Copier(const menu_install_rec* install) : install_(install) {}

    // Null stands for the empty menu.
    size_t index_of(const menu_rec* menu) {
        const auto [entry, is_new] = indexes_.try_emplace(menu, sources_.size());
        if (is_new) sources_.push_back(menu);
        return entry->second;
    }

    // Copying a menu may add its submenus to the sources.
    ShownMenus copy_all() {
        ShownMenus menus;
        while (menus.size() < sources_.size()) menus.push_back(copy(sources_[menus.size()]));
        return menus;
    }

private:
    ShownMenu copy(const menu_rec* menu) {
        if (!menu) return empty_menu();
        ShownMenu shown{
            menu->title.value_or(""),          menu->help_tag.value_or(""),      menu->extended_help_tag.value_or(""),
            menu->entry_function.value_or(""), menu->exit_function.value_or(""), {}};
        for (const auto& item : menu->items) {
            if (item->type == MT_WINDOWS_LIST) {
                add_window_list(shown.items);
            } else if (is_shown(*item, shown.items)) {
                shown.items.push_back(copy(*item));
            }
        }
        return shown.items.empty() ? empty_menu() : shown;
    }

    const menu_rec* submenu_of(const menu_item_rec& item) const {
        return install_ ? menu_submenu_in(*install_, item) : item.submenu;
    }

    bool is_shown(const menu_item_rec& item, const std::vector<ShownItem>& before) const {
        if (item.flags.has(MenuFlag::hidden_in_menus)) return false;
        switch (item.type) {
            case MI_SEPARATOR: return !before.empty() && before.back().type != MI_SEPARATOR;
            case MI_SUBMENU: return !item.flags.has(MenuFlag::active) || has_something_to_choose(submenu_of(item));
            default: return item.type == MI_ACTION_BTTN || item.type == MI_TOGGLE_BTTN;
        }
    }

    ShownItem copy(const menu_item_rec& item) {
        ShownItem shown{.type = item.type,
                        .flags = item.flags,
                        .label = item.label.value_or(""),
                        .mnemonic = item.mnemonic_position(),
                        .status_text = item.status_text.value_or(""),
                        .control = item.control.value_or(""),
                        .help_tag = item.help_tag.value_or(""),
                        .extended_help_tag = item.extended_help_tag.value_or("")};
        if (item.type == MI_SUBMENU) shown.submenu = index_of(submenu_of(item));
        if (item.accelerator != 0 && item.flags.has(MenuFlag::show_accelerator))
            shown.key_label = sm_keylabel(item.accelerator);
        return shown;
    }

    const menu_install_rec* install_;
    std::vector<const menu_rec*> sources_;
    std::unordered_map<const menu_rec*, size_t> indexes_;
};

}  // namespace

ShownMenus menu_shown_popup(const menu_install_rec& install) {
    Copier copier(&install);
    copier.index_of(install.menu());
    return copier.copy_all();
}

ShownMenus menu_shown_bar(const menu_install_rec* install) {
    Copier copier(install);
    copier.index_of(install ? install->menu() : nullptr);
    if (option(MB_SYSTEM) != 0) return copier.copy_all();

    menu_item_rec system_item;
    system_item.submenu_name = viewport_menu_name;
    const size_t viewport_menu =
        copier.index_of(menu_resolve_submenu(system_item, install ? install->scope : MNS_SYSTEM));
    ShownMenus menus = copier.copy_all();
    std::vector<ShownItem>& bar = menus.front().items;
    bar.insert(
        bar.begin(),
        {.type = MI_SUBMENU, .label = "==", .mnemonic = 0, .status_text = "System menu", .submenu = viewport_menu});
    return menus;
}

}  // namespace kov
