#include "menus/menu/scripts.h"

#include <algorithm>

#include "menus/menu/installs.h"
#include "menus/menu/manager.h"
#include "menus/menu/menu_file.h"
#include "menus/menu/trees.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/qz/search.h"

namespace kov {
namespace {

// Afterwards the installs that showed the scripts' menus are void.
void free_scripts(ScriptList scripts) {
    for (const auto& script : scripts) {
        for (const auto& menu : script->menus) menu_release_menu(*menu);
    }
    menu_drop_void_installs();
}

// The scripts of that name, or with null all of them.
ScriptList take_scripts(ScriptList& list, const char* name) {
    ScriptList taken;
    for (auto& script : list) {
        if (!name || script->name == name) taken.push_back(std::move(script));
    }
    std::erase(list, nullptr);
    return taken;
}

bool is_named(const menu_rec& menu, const char* name) { return !name || menu.name == name; }

}  // namespace

// A destructor throws nothing: when memory runs out as the installs are put in order, the user is told, and installs
// left without their menu are dropped at the next change.
menu_attr_rec::~menu_attr_rec() {
    rt_boundary([this] {
        menu_withdraw_install(std::move(install));
        free_scripts(std::move(scripts));
    });
}

popup_attr_rec::~popup_attr_rec() {
    rt_boundary([this] { menu_withdraw_install(std::move(install)); });
}

object_rec* menu_location_holder(int location) {
    if (!current_screen) return nullptr;
    if (location == MNL_SCREEN) return current_screen;
    return location == MNL_FIELD && current_screen->current_element ? current_screen->current_element->field : nullptr;
}

Found<ScriptList> menu_script_list(int location, bool create) {
    if (location == MNL_APPLIC) return immortal<ScriptList>();
    if (location != MNL_SCREEN && location != MNL_FIELD) return MNERR_LOCATION;
    object_rec* const holder = menu_location_holder(location);
    if (!holder) return create ? MNERR_LOCATION : MNERR_DATA;
    if (!create && !menu_has_menu_attr(*holder)) return MNERR_DATA;
    return attr_get_or_add<menu_attr_rec>(*holder).scripts;
}

Found<menu_script_rec> menu_find_script(int location, const char* name) {
    const Found<ScriptList> list = menu_script_list(location, false);
    if (!list) return list.error;
    for (const auto& script : *list.record) {
        if (!name || script->name == name) return *script;
    }
    return MNERR_SCRIPT;
}

menu_rec* menu_find_in_script(const menu_script_rec& script, const char* name) {
    const auto found = std::ranges::find_if(script.menus, [&](const auto& menu) { return is_named(*menu, name); });
    return found == script.menus.end() ? nullptr : found->get();
}

Found<menu_rec> menu_find_menu(int location, const char* script_name, const char* name) {
    if (script_name) {
        const Found<menu_script_rec> script = menu_find_script(location, script_name);
        if (!script) return script.error;
        if (menu_rec* const menu = menu_find_in_script(*script.record, name)) return *menu;
        return MNERR_MENU;
    }
    const Found<ScriptList> list = menu_script_list(location, false);
    if (!list) return list.error;
    for (const auto& script : *list.record) {
        for (const auto& menu : script->menus) {
            if (!menu->flags.has(MenuFlag::external) && is_named(*menu, name)) return *menu;
        }
    }
    return MNERR_MENU;
}

menu_script_rec& menu_script_of(int location, const menu_rec& menu) {
    return **std::ranges::find_if(*menu_script_list(location, false).record, [&](const auto& script) {
        return std::ranges::any_of(script->menus, [&](const auto& held) { return held.get() == &menu; });
    });
}

int menu_load_script(int location, const char* file) {
    if (!file) return MNERR_SCRIPT;
    const Found<ScriptList> list = menu_script_list(location, true);
    if (!list) return list.error;
    const Stream stream = qz_find_open(file, FileKind::menu);
    if (!stream) return MNERR_SCRIPT;
    auto script = std::make_unique<menu_script_rec>();
    script->name = file;
    if (menu_read_menu_file(*stream, *script) != menu_file_read) return MNERR_DATA;

    free_scripts(take_scripts(*list.record, script->name.c_str()));
    list.record->insert(list.record->begin(), std::move(script));
    menu_rebuild_bar();
    return MNERR_OK;
}

int menu_unload_script(int location, const char* file) {
    const Found<ScriptList> list = menu_script_list(location, false);
    if (!list) return list.error;
    ScriptList taken = take_scripts(*list.record, file);
    const bool missing = file && taken.empty();
    free_scripts(std::move(taken));
    menu_rebuild_bar();
    return missing ? MNERR_SCRIPT : MNERR_OK;
}

void menu_ensure_menu_attr(object_rec& object) { attr_get_or_add<menu_attr_rec>(object); }

bool menu_has_menu_attr(const object_rec& object) { return attr_find<menu_attr_rec>(object) != nullptr; }

menu_install_rec* menu_install_of(const object_rec& object) {
    const menu_attr_rec* const attribute = attr_find<menu_attr_rec>(object);
    return attribute && attribute->install && attribute->install->menu() ? attribute->install.get() : nullptr;
}

void menu_free_screen_menus(object_rec& object) {
    const bool had_bar = menu_bar_install() != nullptr;
    attr_remove<popup_attr_rec>(object);
    attr_remove<menu_attr_rec>(object);
    if (had_bar && !menu_bar_install()) menu_rebuild_bar();
}

void menu_remove_screen_popup(screen_rec& screen) { attr_remove<popup_attr_rec>(screen); }

void menu_remove_field_popup(object_rec& field) {
    if (menu_attr_rec* const attribute = attr_find<menu_attr_rec>(field)) {
        menu_withdraw_install(std::move(attribute->install));
    }
}

}  // namespace kov
