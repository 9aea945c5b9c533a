#include "menus/menu/editing.h"

#include <algorithm>

#include "menus/menu/installs.h"
#include "menus/menu/menu_file.h"
#include "menus/menu/scripts.h"
#include "menus/menu/trees.h"
#include "runtime/display_hook.h"
#include "runtime/text.h"

namespace kov {
namespace {

using ItemPosition = std::vector<std::unique_ptr<menu_item_rec>>::iterator;

Found<menu_rec> find_menu(const menu_request_rec& request) {
    return menu_find_menu(request.location, request.script, request.menu);
}

ItemPosition find_named(menu_rec& menu, const char* name) {
    return std::ranges::find_if(menu.items, [&](const auto& item) { return item->name == name; });
}

ItemPosition find_item(menu_rec& menu, const menu_request_rec& request) {
    if (request.item) return find_named(menu, request.item);
    const bool exists = request.position >= 0 && request.position < std::ssize(menu.items);
    return exists ? menu.items.begin() + request.position : menu.items.end();
}

// The answer of `action(menu, position)`, or why the item is not found.
template <typename Action>
int with_item(const menu_request_rec& request, Action action) {
    const Found<menu_rec> menu = find_menu(request);
    if (!menu) return menu.error;
    const ItemPosition position = find_item(*menu.record, request);
    return position == menu.record->items.end() ? MNERR_ITEM : action(*menu.record, position);
}

void announce(Notice<const MenuNotice> notice, int argument, menu_rec& menu, menu_item_rec* item) {
    const MenuNotice data{.menu = &menu, .item = item};
    send_notice(notice, argument, &data);
}

Flags<ItemPlace> places_of(Flags<MenuFlag> flags) {
    Flags<ItemPlace> places;
    places.set(ItemPlace::menu, !flags.has(MenuFlag::hidden_in_menus));
    places.set(ItemPlace::toolbar, flags.has(MenuFlag::on_toolbar));
    return places;
}

void apply_display_change(menu_rec& menu, menu_item_rec& item, Flags<MenuFlag> old_flags) {
    const Flags<ItemPlace> appearing = places_of(item.flags).without(places_of(old_flags));
    const Flags<ItemPlace> leaving = places_of(old_flags).without(places_of(item.flags));
    if (appearing.has(ItemPlace::toolbar)) menu_add_to_toolbars(menu, item);
    if (!appearing.empty()) announce(PX_EV_MENU_ITEM_ADD, appearing.bits(), menu, &item);
    if (!leaving.empty()) announce(PX_EV_MENU_ITEM_REMOVE, leaving.bits(), menu, &item);
    if (leaving.has(ItemPlace::toolbar)) menu_remove_from_toolbars(menu, item);
}

void apply_order_change(menu_rec& menu, menu_item_rec& item) {
    if (!item.flags.has(MenuFlag::on_toolbar)) return;
    constexpr int toolbar = static_cast<int>(ItemPlace::toolbar);
    announce(PX_EV_MENU_ITEM_REMOVE, toolbar, menu, &item);
    menu_remove_from_toolbars(menu, item);
    menu_add_to_toolbars(menu, item);
    announce(PX_EV_MENU_ITEM_ADD, toolbar, menu, &item);
}

void apply_submenu_change(const menu_script_rec& script, menu_rec& menu, menu_item_rec& item) {
    item.submenu = item.submenu_name ? menu_find_in_script(script, item.submenu_name->c_str()) : nullptr;
    menu_rebuild_branches(menu, item);
}

// Installed items that were waiting for a submenu of this name get it now.
void attach_new_submenu(menu_script_rec& script, menu_rec& submenu) {
    menu_link_submenu(script, submenu);
    for (const auto& menu : script.menus) {
        for (const auto& item : menu->items) {
            if (item->submenu != &submenu || menu->nodes.empty()) continue;
            menu_rebuild_branches(*menu, *item);
            announce(PX_EV_MENU_ITEM_PROPERTY, MNI_SUBMENU, *menu, item.get());
        }
    }
}

}  // namespace

int menu_create_menu(const menu_request_rec& request) {
    const Found<ScriptList> list = menu_script_list(request.location, true);
    if (!list) return list.error;
    menu_script_rec* script = menu_find_script(request.location, request.script).record;
    if (!request.menu || (script ? menu_find_in_script(*script, request.menu) != nullptr : !request.script))
        return MNERR_DATA;
    if (!script) {
        script = list.record->insert(list.record->begin(), std::make_unique<menu_script_rec>())->get();
        script->name = request.script;
    }
    attach_new_submenu(*script, *script->menus.emplace_back(menu_new_menu(request.menu)));
    menu_rebuild_bar();
    return MNERR_OK;
}

int menu_change_menu(const menu_request_rec& request, int property, const MenuValue& value) {
    const Found<menu_rec> menu = find_menu(request);
    if (!menu) return menu.error;
    bool changed = false;
    const int result = menu_write_property(*menu.record, property, value, changed);
    if (!changed) return result;
    menu.record->changed = true;
    announce(PX_EV_MENU_PROPERTY, property, *menu.record, nullptr);
    menu_rebuild_bar();
    return MNERR_OK;
}

int menu_get_menu_property(const menu_request_rec& request, int property, MenuValue& value) {
    const Found<menu_rec> menu = find_menu(request);
    return menu ? menu_read_property(*menu.record, property, value) : menu.error;
}

int menu_delete_menu(const menu_request_rec& request) {
    const Found<menu_script_rec> script = menu_find_script(request.location, request.script);
    if (!script) return script.error;
    menu_rec* const doomed = menu_find_in_script(*script.record, request.menu);
    if (!doomed) return MNERR_MENU;
    for (const auto& menu : script.record->menus) {
        for (const auto& item : menu->items) {
            if (item->submenu == doomed) item->submenu = nullptr;
        }
    }
    menu_release_menu(*doomed);
    std::erase_if(script.record->menus, [&](const auto& menu) { return menu.get() == doomed; });
    menu_drop_void_installs();
    menu_rebuild_bar();
    return MNERR_OK;
}

int menu_create_item(const menu_request_rec& request, int type, const char* name) {
    const Found<menu_rec> found = find_menu(request);
    if (found.error != MNERR_LOCATION && !menu_is_item_type(type)) return MNERR_DATA;
    if (!found) return found.error;
    menu_rec& menu = *found.record;
    // KPL cannot pass a null name, so an empty one is no name either.
    if (!text_view(name).empty() && find_named(menu, name) != menu.items.end()) return MNERR_DATA;

    menu_item_rec& item = **menu.items.insert(find_item(menu, request), menu_new_item(menu, type));
    item.name = text_view(name);
    menu_rebuild_branches(menu, item);
    menu_add_to_toolbars(menu, item);
    menu.changed = true;
    announce(PX_EV_MENU_ITEM_ADD, Flags<ItemPlace>{ItemPlace::menu, ItemPlace::toolbar, ItemPlace::existence}.bits(),
             menu, &item);
    menu_rebuild_bar();
    return MNERR_OK;
}

int menu_change_item(const menu_request_rec& request, int property, const MenuValue& value) {
    return with_item(request, [&](menu_rec& menu, ItemPosition position) -> int {
        menu_item_rec& item = **position;
        const Flags<MenuFlag> old_flags = item.flags;
        bool changed = false;
        const int result = menu_write_property(item, property, value, changed);
        if (!changed) return result;

        menu.changed = true;
        if (property == MNI_SUBMENU) apply_submenu_change(menu_script_of(request.location, menu), menu, item);
        if (property == MNI_DISPLAY_ON) {
            apply_display_change(menu, item, old_flags);
        } else if (property == MNI_ORDER) {
            apply_order_change(menu, item);
        } else {
            announce(PX_EV_MENU_ITEM_PROPERTY, property, menu, &item);
        }
        menu_rebuild_bar();
        return MNERR_OK;
    });
}

int menu_get_item_property(const menu_request_rec& request, int property, MenuValue& value) {
    return with_item(request,
                     [&](menu_rec&, ItemPosition item) { return menu_read_property(**item, property, value); });
}

int menu_delete_item(const menu_request_rec& request) {
    return with_item(request, [](menu_rec& menu, ItemPosition position) -> int {
        menu_release_item(menu, **position);
        menu.items.erase(position);
        menu.changed = true;
        menu_rebuild_bar();
        return MNERR_OK;
    });
}

}  // namespace kov
