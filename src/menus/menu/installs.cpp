#include "menus/menu/installs.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>
#include <vector>

#include <kov/keys.h>

#include "menus/menu/character_menus.h"
#include "menus/menu/manager.h"
#include "menus/menu/scripts.h"
#include "menus/menu/trees.h"
#include "menus/status_bar/status_bar.h"
#include "objects/screen.h"
#include "runtime/display_hook.h"
#include "runtime/memory.h"
#include "screen/windows/extension_hooks.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

constexpr int no_scope = -1;
constexpr int no_install = -1;

using Install = std::shared_ptr<menu_install_rec>;

struct Installs {
    std::array<std::vector<Install>, MNS_SCOPES> scopes{};  // the last one is in force; only overrides stack
    int next_id = 0;
    int bar_scope = no_scope;
    int bar_install_id = no_install;  // the one that the bar was last built from
    int toggle = 0;                   // not 0: the system's bar is shown; negative: and cannot be toggled away
    int saved_toggle = 0;
    // Room for as many installs as the fullest scope has held, for those that a drop takes out of their scope.
    std::vector<Install> room_to_drop;
};

Installs& installs() { return immortal<Installs>(); }

// Made before an install goes in force, while memory that runs out changes nothing yet.
void make_room_to_drop(std::size_t count) {
    if (installs().room_to_drop.capacity() < count) installs().room_to_drop.reserve(count);
}

// The installs are destroyed, with the notices that this sends, only once the scopes are in order again. Needs no
// memory: an install that its owner lets go never stays in force because memory ran out (only a drop that the notices
// of another start in the meantime may throw, before it changes anything).
template <typename Predicate>
void drop_installs(int scope, Predicate is_dropped) {
    std::vector<Install>& stack = installs().scopes[scope];
    const auto count = static_cast<std::size_t>(std::ranges::count_if(stack, is_dropped));
    if (count == 0) return;
    std::vector<Install> dropped = std::exchange(installs().room_to_drop, {});
    dropped.reserve(count);
    for (Install& install : stack) {
        if (is_dropped(install)) dropped.push_back(std::move(install));
    }
    std::erase(stack, nullptr);
    if (!stack.empty()) {
        stack.back()->changed = true;
    } else if (installs().bar_scope == scope) {
        installs().bar_scope = no_scope;
    }
    dropped.clear();
    if (dropped.capacity() > installs().room_to_drop.capacity()) installs().room_to_drop = std::move(dropped);
}

void empty_scope(int scope) {
    drop_installs(scope, [](const Install&) { return true; });
}

// Where the current screen or field keeps its install of the scope; null when there is no such place.
Install* kept_install(int scope, bool create) {
    if (scope != MNS_SCREEN && scope != MNS_FIELD && scope != MNS_SCRN_POPUP) return nullptr;
    object_rec* const holder = menu_location_holder(scope == MNS_FIELD ? MNL_FIELD : MNL_SCREEN);
    if (!holder) return nullptr;
    if (scope == MNS_SCRN_POPUP) {
        return create || attr_find<popup_attr_rec>(*holder) ? &attr_get_or_add<popup_attr_rec>(*holder).install
                                                            : nullptr;
    }
    return create || menu_has_menu_attr(*holder) ? &attr_get_or_add<menu_attr_rec>(*holder).install : nullptr;
}

// The install of another screen or field only leaves the scope; its owner still has it.
void remove_top(int scope) {
    const menu_install_rec* const top = menu_get_install(scope);
    drop_installs(scope, [&](const Install& install) { return install.get() == top; });
    if (Install* const kept = kept_install(scope, false); kept && kept->get() == top) kept->reset();
}

int usable_locations(int scope) {
    switch (scope) {
        case MNS_SCREEN:
        case MNS_SCRN_POPUP: return current_screen ? MNL_APPLIC | MNL_SCREEN : 0;
        case MNS_FIELD: return menu_location_holder(MNL_FIELD) ? MNL_ANY : 0;
        default: return MNL_APPLIC;
    }
}

MenuText optional_text(const char* text) { return text ? MenuText(text) : std::nullopt; }

// Memory that runs out leaves nothing in force: in particular no install that the screen or field it was made for
// does not hold, which would outlive them.
void put_in_force(const Install& install, menu_rec& menu) {
    const int scope = install->scope;
    install->id = installs().next_id++;
    menu_build_tree(*install, menu);
    static_cast<void>(kept_install(scope, true));
    std::vector<Install>& stack = installs().scopes[scope];
    stack.reserve(stack.size() + 1);
    make_room_to_drop(stack.size() + 1);
    if (scope != MNS_FIELD && scope != MNS_SCRN_POPUP) {
        const bool has_owner = scope == MNS_SCREEN || scope == MNS_OVERRIDE;
        const MenuNotice notice{.menu = &menu, .root = &install->root, .owner = has_owner ? current_screen : nullptr};
        send_notice(PX_EV_MENU_INSTALL, scope, &notice);
    }
    stack.push_back(install);
    if (Install* const kept = kept_install(scope, false)) *kept = install;
}

int find_and_install(int scope, int locations, const MenuText& script_name, const MenuText& menu_name) {
    int result = MNERR_LOCATION;
    for (const int location : {MNL_FIELD, MNL_SCREEN, MNL_APPLIC}) {
        if ((locations & usable_locations(scope) & location) == 0) continue;
        const Found<menu_rec> menu = menu_find_menu(location, script_name ? script_name->c_str() : nullptr,
                                                    menu_name ? menu_name->c_str() : nullptr);
        result = menu.error;
        if (!menu) continue;
        const auto install = std::make_shared<menu_install_rec>();
        install->scope = scope;
        install->location = location;
        install->script_name = script_name;
        install->menu_name = menu_name;
        put_in_force(install, *menu.record);
        break;
    }
    return result;
}

int scope_for_bar() {
    if (menu_get_install(MNS_OVERRIDE)) return MNS_OVERRIDE;
    if (installs().toggle != 0) return MNS_SYSTEM;
    if (menu_get_install(MNS_SCREEN)) return MNS_SCREEN;
    return menu_get_install(MNS_APPLIC) ? MNS_APPLIC : MNS_SYSTEM;
}

}  // namespace

menu_install_rec* menu_get_install(int scope) {
    if (!menu_is_scope(scope)) return nullptr;
    const std::vector<Install>& stack = installs().scopes[scope];
    return stack.empty() || !stack.back()->menu() ? nullptr : stack.back().get();
}

int menu_bar_scope() { return installs().bar_scope; }

menu_install_rec* menu_bar_install() { return menu_get_install(menu_bar_scope()); }

int menu_install(int scope, int locations, const char* script, const char* menu) {
    if (!menu_is_scope(scope)) return MNERR_NOT_SUPPORTED;
    if (!script && !menu) return MNERR_SCRIPT;
    // The names may be those of the install that is about to go (sm_inst_script).
    const MenuText script_name = optional_text(script);
    const MenuText menu_name = optional_text(menu);
    if (scope != MNS_OVERRIDE) remove_top(scope);
    const int result = find_and_install(scope, locations, script_name, menu_name);
    menu_rebuild_bar();
    return result;
}

int menu_remove(int scope) {
    if (!menu_is_scope(scope)) return MNERR_NOT_SUPPORTED;
    if (!menu_get_install(scope)) return MNERR_EMPTY_SCOPE;
    remove_top(scope);
    menu_rebuild_bar();
    return MNERR_OK;
}

void menu_reinstate(int scope, Install install) {
    std::vector<Install>& stack = installs().scopes[scope];
    if (install && install->menu()) {
        stack.reserve(1);
        make_room_to_drop(1);
    }
    empty_scope(scope);
    if (!install || !install->menu()) return;
    install->changed = true;
    stack.push_back(std::move(install));
}

void menu_withdraw_install(Install install) {
    if (install) drop_installs(install->scope, [&](const Install& other) { return other == install; });
}

void menu_drop_void_installs() {
    for (int scope = 0; scope < MNS_SCOPES; ++scope) {
        drop_installs(scope, [](const Install& install) { return !install->menu(); });
    }
}

void menu_rebuild_bar() {
    const int scope = scope_for_bar();
    menu_install_rec* const install = menu_get_install(scope);
    const bool changed = install && (install->changed || install->menu()->changed);
    if (scope == menu_bar_scope() && !changed) return;

    installs().bar_scope = scope;
    const int id = install ? install->id : no_install;
    const bool is_another_menu = std::exchange(installs().bar_install_id, id) != id;
    if (install) {
        install->changed = install->menu()->changed = false;
        menu_build_mnemonic_table(*install->menu());
    } else {
        menu_build_mnemonic_table({});
    }
    if (menu_char_enabled) menu_char_bar_changed();
    const MenuNotice notice{.menu = install ? install->menu() : nullptr, .root = install ? &install->root : nullptr};
    send_notice(PX_EV_MENU_RECORD, 0, &notice);
    // The transaction manager answers by changing items, which leads here again; so only a new menu is announced.
    if (install && is_another_menu) call_database_hook(DatabaseEvent::menu_bar_changed);
}

int menu_activate_first_menu_bar() {
    if (!menu_manager_active) return MNERR_NOT_SUPPORTED;
    const screen_rec* screen = stack_top;
    while (screen && !menu_install_of(*screen)) screen = screen->below;
    menu_reinstate(MNS_SCREEN, screen ? attr_find<menu_attr_rec>(*screen)->install : nullptr);
    menu_rebuild_bar();
    return MNERR_OK;
}

int menu_toggle_menu_bar_key(int key) {
    if (!menu_manager_active) return MNERR_NOT_SUPPORTED;
    if (key == SFTS && installs().toggle >= 0 && !menu_char_is_open() && menu_bar_scope() <= MNS_SYSTEM) {
        installs().toggle = !installs().toggle;
        menu_rebuild_bar();
    }
    return key;
}

void menu_save_restore_bar_state(int value) {
    if (!menu_manager_active) return;
    if (value != 0) installs().saved_toggle = installs().toggle;
    installs().toggle = value != 0 ? value : installs().saved_toggle;
    menu_rebuild_bar();
}

void menu_shut_down() {
    for (int scope = 0; scope < MNS_SCOPES; ++scope) empty_scope(scope);
    menu_unload_script(MNL_APPLIC, nullptr);
    installs() = {.next_id = installs().next_id};
    menu_popup_request = {};
    menu_char_shut_down();
    menu_sb_shut_down();
}

}  // namespace kov
