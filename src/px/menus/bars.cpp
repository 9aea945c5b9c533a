#include "px/menus/bars.h"

#include <algorithm>
#include <map>
#include <set>

#include "menus/menu/manager.h"
#include "px/fields/caret.h"
#include "px/forms/form.h"
#include "px/menus/menus.h"
#include "px/menus/records.h"
#include "px/setup.h"
#include "runtime/memory.h"

namespace kov {
namespace {

struct ItemProperty {
    int property;
    bool in_menus;
    bool in_toolbars;
};

// In the order in which changes are sent; other properties do not show.
constexpr ItemProperty shown_properties[] = {
    {MNI_LABEL, true, false},      {MNI_ACCEL, true, false},        {MNI_SHOW_ACCEL, true, false},
    {MNI_SEP_STYLE, true, false},  {MNI_SUBMENU, true, false},      {MNI_INDICATOR, true, true},
    {MNI_ACTIVE, true, true},      {MNI_IS_HELP, true, false},      {MNI_MNEMONIC, true, false},
    {MNI_ACT_PIXMAP, false, true}, {MNI_INACT_PIXMAP, false, true}, {MNI_ARM_PIXMAP, false, true},
    {MNI_HOT_PIXMAP, false, true}, {MNI_BUTTON_LABEL, false, true}, {MNI_RIGHT_2_LEFT, true, false},
    {MNI_TOOL_TIP, false, true},
};

struct ItemChange {
    menu_rec* menu;
    menu_item_rec* item;
    std::set<int> properties;
};

// Where a bar is shown: in the frame, or in a form's window when each has its own.
struct BarArea {
    std::weak_ptr<px_form_rec> form;
    std::vector<menu_instance_rec*> bars;  // of a form: its screen's, then those that override it
    menu_instance_rec* shown = nullptr;
    bool toolbar_shown = false;
    bool stale = false;
    // The native bar and toolbar of a bar that went while it was shown here: they stay on show until the next bar
    // takes their place, so that the rows they fill are never seen blank meanwhile.
    void* retired_bar = nullptr;
    void* retired_toolbar = nullptr;
};

struct MenuState {
    BarArea frame;
    std::vector<BarArea> forms;
    std::vector<ItemChange> changes;
    bool toolbars_wanted = false;
    bool redraw = false;
};

MenuState& state() { return immortal<MenuState>(); }

template <typename Visit>
void for_each_area(Visit visit) {
    visit(state().frame);
    std::for_each(state().forms.begin(), state().forms.end(), visit);
}

// Visits every native menu that shows the menu of a notice.
template <typename Visit>
void for_each_native_menu(const menu_rec& menu, Visit visit) {
    for (menu_node_rec* node : std::vector(menu.nodes)) {
        const px_menu_rec* record = px_menu_of(*node);
        if (record && record->bar_handle) visit(*node, record->bar_handle, false);
        if (record && record->popup_handle) visit(*node, record->popup_handle, true);
    }
}

// Visits the root of every install that shows the menu of a notice and has been a bar.
template <typename Visit>
void for_each_bar(const menu_rec& menu, const menu_node_rec* only, Visit visit) {
    std::set<menu_instance_rec*> seen;
    for (menu_node_rec* node : menu.nodes) {
        menu_instance_rec& root = node->install->root;
        if ((!only || node == only) && px_bar_of(root) && seen.insert(&root).second) visit(root, *px_bar_of(root));
    }
}

int visible_index(const menu_rec& menu, const menu_item_rec& item) {
    int index = 0;
    for (const auto& other : menu.items) {
        if (other.get() == &item) break;
        index += px_menu_item_visible(*other);
    }
    return index;
}

int send_to_menus(Opcode<const px_menu_request_rec> opcode, const menu_rec& menu, const menu_item_rec& item,
                  int property = 0) {
    int result = px_ok;
    for_each_native_menu(menu, [&](menu_node_rec& node, void* handle, bool in_popup) {
        if (result != px_ok) return;
        result = px_menu_send(opcode, {&item, node.instance_of(item), visible_index(menu, item), property, handle},
                              in_popup);
    });
    return result;
}

// Destroying a native menu destroys its submenus.
void forget_handles(const menu_node_rec& node, void* px_menu_rec::*handle) {
    if (px_menu_rec* record = px_menu_of(node)) record->*handle = nullptr;
    for (const auto& child : node.children) {
        if (child->node) forget_handles(*child->node, handle);
    }
}

void destroy_native_menu(const menu_node_rec& node, void* px_menu_rec::*handle) {
    const px_menu_rec* record = px_menu_of(node);
    void* native_menu = record ? record->*handle : nullptr;
    forget_handles(node, handle);
    if (native_menu) px_send(PX_OP_MENU_DESTROY, true, native_menu);
}

void mark_stale(const menu_instance_rec& root) {
    for_each_area([&](BarArea& area) { area.stale |= area.shown == &root; });
}

void create_toolbar(menu_instance_rec& root, px_form_rec* owner) {
    px_menu_request_rec request{.instance = &root, .owner = owner};
    if (!px_bar_of(root)->toolbar && !root.toolbar.empty()) px_send(PX_OP_TOOLBAR_CREATE, 0, request);
}

void destroy_toolbar(menu_instance_rec& root) {
    px_bar_rec* bar = px_bar_of(root);
    if (!bar || !bar->toolbar) return;
    for_each_area([&](BarArea& area) {
        if (area.shown == &root && std::exchange(area.toolbar_shown, false))
            px_send(PX_OP_TOOLBAR_SHOW, 0, px_menu_request_rec{});
    });
    px_send(PX_OP_TOOLBAR_DESTROY, 0, bar->toolbar);
    root.px = std::make_unique<px_bar_rec>();
}

// Keeps the native bar and toolbar of a bar that goes while the area shows them, for the next bar to replace.
void retire(BarArea& area, menu_instance_rec& root) {
    const px_menu_rec* record = px_menu_of(*root.node);
    area.retired_bar = record ? record->bar_handle : nullptr;
    forget_handles(*root.node, &px_menu_rec::bar_handle);
    if (px_bar_rec* bar = px_bar_of(root); bar && area.toolbar_shown)
        area.retired_toolbar = std::exchange(bar->toolbar, nullptr);
}

void let_retired_go(BarArea& area) {
    if (void* bar = std::exchange(area.retired_bar, nullptr)) px_send(PX_OP_MENU_DESTROY, true, bar);
    if (void* toolbar = std::exchange(area.retired_toolbar, nullptr)) px_send(PX_OP_TOOLBAR_DESTROY, 0, toolbar);
}

BarArea* area_showing(const menu_instance_rec& root) {
    if (state().frame.shown == &root) return &state().frame;
    const auto area = std::ranges::find(state().forms, &root, &BarArea::shown);
    return area != state().forms.end() ? &*area : nullptr;
}

void* native_bar(menu_instance_rec& root, px_form_rec* owner) {
    if (!root.node) return nullptr;
    if (!root.px) root.px = std::make_unique<px_bar_rec>();
    const auto handle = [&] { return px_menu_of(*root.node) ? px_menu_of(*root.node)->bar_handle : nullptr; };
    if (!handle()) px_menu_send(PX_OP_MENU_CREATE, {.instance = &root, .owner = owner}, false);
    create_toolbar(root, owner);
    return handle();
}

void px_menu_install_bar(BarArea& area, menu_instance_rec* root) {
    if (root == area.shown && !area.stale) return;
    area.shown = root;
    area.stale = false;
    px_form_rec* owner = area.form.lock().get();
    void* handle = root ? native_bar(*root, owner) : nullptr;
    px_send(PX_OP_MENU_INSTALL, 0, {.handle = handle, .owner = owner});

    void* toolbar = handle && state().toolbars_wanted ? px_bar_of(*root)->toolbar : nullptr;
    if (std::exchange(area.toolbar_shown, toolbar != nullptr) || toolbar) {
        px_send(PX_OP_TOOLBAR_SHOW, 0, {.handle = toolbar, .owner = owner});
    }
    let_retired_go(area);
}

void add_tool(menu_instance_rec& root, px_bar_rec& bar, const menu_item_rec& item) {
    if (!bar.toolbar) return mark_stale(root);
    const auto entry = std::ranges::find(root.toolbar, &item, &menu_toolbar_entry::item);
    if (entry == root.toolbar.end()) return;
    const auto number = std::min<std::ptrdiff_t>(entry - root.toolbar.begin(), std::ssize(bar.tools));
    bar.tools.insert(bar.tools.begin() + number, &item);
    px_send(PX_OP_TOOL_CREATE, 0, {.item = &item, .index = static_cast<int>(number), .handle = bar.toolbar});
}

// False when the item is no tool of that bar.
bool send_to_tool(Opcode<const px_menu_request_rec> opcode, const px_bar_rec& bar, const menu_item_rec& item,
                  int property = 0) {
    const auto tool = std::ranges::find(bar.tools, &item);
    if (tool == bar.tools.end()) return false;
    px_send(opcode, 0, {&item, nullptr, static_cast<int>(tool - bar.tools.begin()), property, bar.toolbar});
    return true;
}

void send_changes(const ItemChange& change) {
    for (const ItemProperty& row : shown_properties) {
        if (!change.properties.contains(row.property)) continue;
        if (row.in_toolbars) {
            for_each_bar(*change.menu, nullptr, [&](menu_instance_rec&, const px_bar_rec& bar) {
                send_to_tool(PX_OP_TOOL_CHANGE, bar, *change.item, row.property);
            });
        }
        if (row.in_menus && px_menu_item_visible(*change.item)) {
            send_to_menus(PX_OP_MENU_ITEM_CHANGE, *change.menu, *change.item, row.property);
        }
    }
}

bool has_place(int places, ItemPlace place) { return (places & static_cast<int>(place)) != 0; }

// Such an item is in the menus whether it is hidden or not.
bool is_always_visible(const menu_item_rec& item) {
    return item.type == MT_WINDOWS_OPT || item.type == MT_WINDOWS_LIST;
}

}  // namespace

void px_menu_installed(int scope, const MenuNotice& notice) {
    px_form_rec* form = px_form_of_object(notice.owner);
    if (!form || !px_globals().options.menu_bar_per_form) return;
    std::vector<BarArea>& forms = state().forms;
    auto area = std::ranges::find(forms, form, [](const BarArea& a) { return a.form.lock().get(); });
    if (area == forms.end()) area = forms.insert(area, {.form = form->weak_from_this()});
    area->bars.insert(scope == MNS_OVERRIDE ? area->bars.end() : area->bars.begin(), notice.root);
}

void px_menu_title_changed(int property, const MenuNotice& notice) {
    if (property != MN_TITLE) return;
    for_each_native_menu(*notice.menu, [](menu_node_rec& node, void* handle, bool) {
        px_send(PX_OP_MENU_TITLE, 0, {.instance = node.owner, .handle = handle});
    });
}

int px_menu_item_added(int places, const MenuNotice& notice) {
    const menu_item_rec& item = *notice.item;
    if (has_place(places, ItemPlace::toolbar) && item.flags.has(MenuFlag::on_toolbar)) {
        for_each_bar(*notice.menu, notice.node,
                     [&](menu_instance_rec& root, px_bar_rec& bar) { add_tool(root, bar, item); });
    }
    const bool appears =
        has_place(places, ItemPlace::existence) ? px_menu_item_visible(item) : !is_always_visible(item);
    return has_place(places, ItemPlace::menu) && appears ? send_to_menus(PX_OP_MENU_CREATE, *notice.menu, item) : px_ok;
}

void px_menu_item_removed(int places, const MenuNotice& notice) {
    const menu_item_rec& item = *notice.item;
    const bool deleted = has_place(places, ItemPlace::existence);
    if (deleted ? px_menu_item_visible(item) : has_place(places, ItemPlace::menu) && !is_always_visible(item)) {
        send_to_menus(PX_OP_MENU_ITEM_DELETE, *notice.menu, item);
        for (const menu_instance_rec* instance : item.instances) {
            if (!instance->node) continue;
            forget_handles(*instance->node, &px_menu_rec::bar_handle);
            forget_handles(*instance->node, &px_menu_rec::popup_handle);
        }
    }
    if (deleted || has_place(places, ItemPlace::toolbar)) {
        for_each_bar(*notice.menu, notice.node, [&](menu_instance_rec&, px_bar_rec& bar) {
            if (send_to_tool(PX_OP_TOOL_DELETE, bar, item)) bar.tools.erase(std::ranges::find(bar.tools, &item));
        });
    }
    if (deleted) std::erase_if(state().changes, [&](const ItemChange& change) { return change.item == &item; });
}

void px_menu_item_changed(int property, const MenuNotice& notice) {
    std::vector<ItemChange>& changes = state().changes;
    auto change = std::ranges::find(changes, notice.item, &ItemChange::item);
    if (change == changes.end()) change = changes.insert(change, {notice.menu, notice.item, {}});
    change->properties.insert(property);
}

// A submenu's native menu goes with the entry that opens it.
void px_menu_node_freed(const MenuNotice& notice) {
    const menu_node_rec& node = *notice.node;
    if (node.owner->parent) return;
    if (BarArea* area = area_showing(*node.owner)) {
        let_retired_go(*area);
        retire(*area, *node.owner);
    }
    destroy_toolbar(*node.owner);
    destroy_native_menu(node, &px_menu_rec::bar_handle);
    destroy_native_menu(node, &px_menu_rec::popup_handle);
    if (px_current_popup == node.owner) px_current_popup = nullptr;
    mark_stale(*node.owner);
}

void px_menu_install_freed(const MenuNotice& notice) {
    for_each_area([&](BarArea& area) {
        std::erase(area.bars, notice.root);
        if (area.shown != notice.root) return;
        area.shown = nullptr;
        area.stale = true;
    });
}

int px_menu_pop_up() {
    menu_install_rec* install = menu_get_popup();
    if (!install || !install->root.node) return px_no_object;
    const bool takes_input = current_screen && !px_screen_is_hidden(*current_screen);
    if (takes_input && (install->scope == MNS_APPLIC || install->scope == MNS_SYSTEM)) return px_ok;

    const bool changed = px_current_popup != &install->root;
    if (changed && px_current_popup) destroy_native_menu(*px_current_popup->node, &px_menu_rec::popup_handle);
    px_current_popup = &install->root;
    px_menu_sync();
    px_busy_cursor_end();
    return px_send(PX_OP_MENU_POPUP, changed, px_current_popup);
}

void px_menu_show_toolbars(bool on) {
    if (std::exchange(state().toolbars_wanted, on) == on) return;
    for_each_area([](BarArea& area) { area.stale |= area.shown != nullptr; });
}

void px_menu_request_redraw() { state().redraw = true; }

void px_menu_sync() {
    std::erase_if(state().forms, [](BarArea& area) {
        if (!area.form.expired()) return false;
        let_retired_go(area);
        return true;
    });
    for (BarArea& area : state().forms) {
        if (area.form.lock()->is_live()) px_menu_install_bar(area, area.bars.empty() ? nullptr : area.bars.back());
    }
    menu_install_rec* install = menu_bar_install();
    px_menu_install_bar(state().frame, install ? &install->root : nullptr);
    for (const ItemChange& change : std::exchange(state().changes, {})) send_changes(change);
    if (std::exchange(state().redraw, false)) px_send(PX_OP_MENU_REDRAW);
    px_menu_indexes_release();
}

}  // namespace kov
