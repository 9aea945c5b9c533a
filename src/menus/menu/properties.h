// The properties of menus and items, for the menu manager, the menu file's reader and the packer.
#pragma once

#include <span>
#include <string_view>

#include "menus/menu/records.h"

namespace kov {

// Exactly one of `text`, `number` and `flag` says where the record keeps the value.
template <typename Record>
struct MenuProperty {
    int id = 0;
    std::string_view name;  // in a menu script's source
    MenuText Record::*text = nullptr;
    int Record::*number = nullptr;
    Flags<MenuFlag> flag = {};
    int file_code = 0;          // of its sub-record in a menu file; 0 when it has none
    unsigned item_classes = 0;  // the item types that it applies to
};

std::span<const MenuProperty<menu_rec>> menu_properties();
std::span<const MenuProperty<menu_item_rec>> menu_item_properties();

enum class MenuPropertyKind { none, integer, text };
MenuPropertyKind menu_property_kind(int property);

bool menu_is_item_type(int type);
bool menu_property_applies(const MenuProperty<menu_item_rec>& property, int item_type);

// A property's value: `number` or `text`, by its kind.
struct MenuValue {
    int number = 0;
    MenuText text = std::nullopt;
};

// These touch only the record. Each answers an MNERR_ code; `changed` tells whether the value is a new one.
int menu_read_property(const menu_rec& menu, int property, MenuValue& value);
int menu_read_property(const menu_item_rec& item, int property, MenuValue& value);
int menu_write_property(menu_rec& menu, int property, const MenuValue& value, bool& changed);
int menu_write_property(menu_item_rec& item, int property, const MenuValue& value, bool& changed);

// A menu as sm_menu_create makes it, and an item as sm_mnitem_create makes it for that menu.
std::unique_ptr<menu_rec> menu_new_menu(std::string_view name);
std::unique_ptr<menu_item_rec> menu_new_item(const menu_rec& menu, int type);

}  // namespace kov
