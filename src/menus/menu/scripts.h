// The menu scripts loaded in each location.
#pragma once

#include <memory>
#include <vector>

#include "menus/menu/records.h"

namespace kov {

struct object_rec;

// The one loaded last comes first.
using ScriptList = std::vector<std::unique_ptr<menu_script_rec>>;

// A screen's or field's own scripts, and the menu installed for it.
struct menu_attr_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::menu;
    ~menu_attr_rec() override;

    std::shared_ptr<menu_install_rec> install;
    ScriptList scripts;
};

struct popup_attr_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::popup_menu;
    ~popup_attr_rec() override;

    std::shared_ptr<menu_install_rec> install;
};

// What a lookup gives: the record, or an MNERR_ code.
template <typename Record>
struct Found {
    Found(Record& found) : record(&found) {}
    Found(kov_menu_constant failure) : error(failure) {}
    explicit operator bool() const { return record != nullptr; }

    Record* record = nullptr;
    kov_menu_constant error = MNERR_OK;
};

// The current screen for MNL_SCREEN, the current field for MNL_FIELD; else null.
object_rec* menu_location_holder(int location);

// With `create`, a screen or field that has no list is given one.
Found<ScriptList> menu_script_list(int location, bool create);
// A null name means the first script.
Found<menu_script_rec> menu_find_script(int location, const char* name);
// A null name means the first menu.
menu_rec* menu_find_in_script(const menu_script_rec& script, const char* name);
// Without a script name every script is searched, for a menu that is not external.
Found<menu_rec> menu_find_menu(int location, const char* script, const char* name);
// The script of the location that holds the menu.
menu_script_rec& menu_script_of(int location, const menu_rec& menu);

int menu_load_script(int location, const char* file);
// A null name means every script of the location.
int menu_unload_script(int location, const char* file);

}  // namespace kov
