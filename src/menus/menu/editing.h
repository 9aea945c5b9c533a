// Making, changing and deleting menus and items, with all that follows for the installed trees and the menu bar.
// Each function answers an MNERR_ code, and changes nothing when it fails.
#pragma once

#include "menus/menu/properties.h"

namespace kov {

// Names a menu and, for the item requests, one of its items: by name when that is given, else by position.
struct menu_request_rec {
    int location = MNL_APPLIC;
    const char* script = nullptr;
    const char* menu = nullptr;
    const char* item = nullptr;
    int position = -1;
};

int menu_create_menu(const menu_request_rec& request);
int menu_change_menu(const menu_request_rec& request, int property, const MenuValue& value);
int menu_get_menu_property(const menu_request_rec& request, int property, MenuValue& value);
int menu_delete_menu(const menu_request_rec& request);

int menu_create_item(const menu_request_rec& request, int type, const char* name);
int menu_change_item(const menu_request_rec& request, int property, const MenuValue& value);
int menu_get_item_property(const menu_request_rec& request, int property, MenuValue& value);
int menu_delete_item(const menu_request_rec& request);

}  // namespace kov
