#include "menus/menu/properties.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace kov {
namespace {

using Menu = menu_rec;
using Item = menu_item_rec;

enum ItemClass : unsigned {
    separator = 0x1,
    submenu = 0x2,
    action = 0x4,
    toggle = 0x8,
    windows = 0x10,
    edit = 0x20,

    button = action | toggle,
    labelled = submenu | button,
    command = button | edit,
    described = labelled | edit,
    every_class = separator | described | windows,
};

// MT_EDIT_SPECIAL has no class, and so no properties.
unsigned class_of(int type) {
    switch (type) {
        case MI_SEPARATOR: return separator;
        case MI_SUBMENU: return submenu;
        case MI_ACTION_BTTN: return action;
        case MI_TOGGLE_BTTN: return toggle;
        case MT_WINDOWS_OPT:
        case MT_WINDOWS_LIST: return windows;
        default: return type >= MT_EDIT_CUT && type <= MT_EDIT_CLEAR ? edit : 0u;
    }
}

constexpr Flags<MenuFlag> display_on{MenuFlag::hidden_in_menus, MenuFlag::on_toolbar};

template <typename Record>
constexpr MenuProperty<Record> text(int id, std::string_view name, MenuText Record::*member, int code,
                                    unsigned classes = 0) {
    return {.id = id, .name = name, .text = member, .file_code = code, .item_classes = classes};
}
constexpr MenuProperty<Item> number(int id, std::string_view name, int Item::*member, unsigned classes, int code = 0) {
    return {.id = id, .name = name, .number = member, .file_code = code, .item_classes = classes};
}
constexpr MenuProperty<Item> flag(int id, std::string_view name, Flags<MenuFlag> bits, unsigned classes) {
    return {.id = id, .name = name, .flag = bits, .item_classes = classes};
}
constexpr MenuProperty<Menu> menu_flag(int id, std::string_view name, MenuFlag bits) {
    return {.id = id, .name = name, .flag = bits};
}

constexpr MenuProperty<Menu> menu_table[] = {
    text(MN_NAME, "name", &Menu::name, 1),
    text(MN_TITLE, "title", &Menu::title, 2),
    text(MNI_HELP_TAG, "help_tag", &Menu::help_tag, 3),
    text(MN_ENTRY_FNC, "entry_function", &Menu::entry_function, 4),
    text(MN_EXIT_FNC, "exit_function", &Menu::exit_function, 5),
    text(MNI_EXT_HELP_TAG, "extended_help_tag", &Menu::extended_help_tag, 17),
    menu_flag(MN_TEAR, "tear_off", MenuFlag::tear_off),
    menu_flag(MN_EXTERNAL, "external", MenuFlag::external),
    menu_flag(MNI_SHOW_ACCEL, "show_accelerator", MenuFlag::show_accelerator),
    menu_flag(MNI_SEP_STYLE, "separator_style", MenuFlag::separator_style),
    menu_flag(MNI_INDICATOR, "indicator", MenuFlag::indicator),
    menu_flag(MNI_ACTIVE, "active", MenuFlag::active),
    menu_flag(MNI_ACCEL_ACTIVE, "accelerator_active", MenuFlag::accelerator_active),
    menu_flag(MNI_RIGHT_2_LEFT, "right_to_left", MenuFlag::right_to_left),
};

constexpr MenuProperty<Item> item_table[] = {
    text(MNI_NAME, "name", &Item::name, 1, every_class),
    text(MNI_HELP_TAG, "help_tag", &Item::help_tag, 3, described),
    text(MNI_LABEL, "label", &Item::label, 6, labelled),
    text(MNI_CONTROL, "control", &Item::control, 7, button),
    text(MNI_SUBMENU, "submenu", &Item::submenu_name, 8, submenu),
    text(MNI_STAT_TEXT, "status_text", &Item::status_text, 9, described),
    text(MNI_MEMO, "memo", &Item::memo, 10, labelled),
    text(MNI_TM_CLASS, "tm_class", &Item::tm_class, 11, labelled),
    text(MNI_ACT_PIXMAP, "active_picture", &Item::active_picture, 12, command),
    text(MNI_INACT_PIXMAP, "inactive_picture", &Item::inactive_picture, 13, command),
    text(MNI_ARM_PIXMAP, "armed_picture", &Item::armed_picture, 14, command),
    number(MNI_ORDER, "order", &Item::order, separator | command, 15),
    text(MNI_TOOL_TIP, "tooltip", &Item::tooltip, 16, command),
    text(MNI_EXT_HELP_TAG, "extended_help_tag", &Item::extended_help_tag, 17, described),
    text(MNI_HOT_PIXMAP, "hot_picture", &Item::hot_picture, 18, command),
    text(MNI_BUTTON_LABEL, "button_label", &Item::button_label, 19, command),
    text(MNI_TOOLBAR_NAME, "toolbar_name", &Item::toolbar_name, 20, separator | command),
    number(MNI_TYPE, "type", &Item::type, every_class),
    number(MNI_ACCEL, "accelerator", &Item::accelerator, command),
    number(MNI_MNEMONIC, "mnemonic", &Item::mnemonic, labelled),
    flag(MNI_SHOW_ACCEL, "show_accelerator", MenuFlag::show_accelerator, command),
    flag(MNI_SEP_STYLE, "separator_style", MenuFlag::separator_style, separator),
    flag(MNI_INDICATOR, "indicator", MenuFlag::indicator, toggle),
    flag(MNI_ACTIVE, "active", MenuFlag::active, labelled),
    flag(MNI_IS_HELP, "is_help", MenuFlag::is_help, labelled),
    flag(MNI_ACCEL_ACTIVE, "accelerator_active", MenuFlag::accelerator_active, command),
    flag(MNI_RIGHT_2_LEFT, "right_to_left", MenuFlag::right_to_left, described | windows),
    flag(MNI_DISPLAY_ON, "display_on", display_on, separator | described),
};

template <typename Record, size_t size>
const MenuProperty<Record>* find_in(const MenuProperty<Record> (&table)[size], int id) {
    const auto* const found = std::ranges::find(table, id, &MenuProperty<Record>::id);
    return found == std::end(table) ? nullptr : found;
}

const MenuProperty<Item>* applicable_property(const Item& item, int id) {
    const auto* const property = find_in(item_table, id);
    return property && menu_property_applies(*property, item.type) ? property : nullptr;
}

// A flag of one bit reads as 0 or 1, a field of several as its bits.
template <typename Record>
int read_value(const Record& record, const MenuProperty<Record>* property, MenuValue& value) {
    if (!property) return MNERR_DATA;
    if (property->text) {
        value.text = record.*property->text;
        return value.text ? MNERR_OK : MNERR_NULL;
    }
    if (property->number) {
        value.number = record.*property->number;
    } else {
        const Flags<MenuFlag> bits = record.flags & property->flag;
        value.number = std::has_single_bit(property->flag.bits()) ? !bits.empty() : bits.bits();
    }
    return MNERR_OK;
}

std::optional<Flags<MenuFlag>> bits_for(Flags<MenuFlag> field, int number) {
    if (std::has_single_bit(field.bits())) {
        if (number != 0 && number != 1) return std::nullopt;
        return number ? field : Flags<MenuFlag>();
    }
    if ((number & ~field.bits()) != 0) return std::nullopt;
    if (field == MenuFlag::separator_style && (number & SEP_TYPE_MASK) > SEP_ETCHEDOUT_DASHED) return std::nullopt;
    return Flags<MenuFlag>::from_bits(static_cast<uint16_t>(number));
}

template <typename Member>
bool assign(Member& member, const Member& value) {
    return std::exchange(member, value) != value;
}

template <typename Record>
int write_value(Record& record, const MenuProperty<Record>* property, const MenuValue& value, bool& changed) {
    if (!property) return MNERR_DATA;
    if (property->text) {
        changed = assign(record.*property->text, value.text);
    } else if (property->number) {
        changed = assign(record.*property->number, value.number);
    } else if (const auto bits = bits_for(property->flag, value.number)) {
        changed = assign(record.flags, record.flags.without(property->flag) | *bits);
    } else {
        return MNERR_DATA;
    }
    return MNERR_OK;
}

}  // namespace

std::span<const MenuProperty<menu_rec>> menu_properties() { return menu_table; }
std::span<const MenuProperty<menu_item_rec>> menu_item_properties() { return item_table; }

MenuPropertyKind menu_property_kind(int property) {
    const auto kind_of = [](const auto& row) { return row.text ? MenuPropertyKind::text : MenuPropertyKind::integer; };
    if (const auto* const row = find_in(item_table, property)) return kind_of(*row);
    if (const auto* const row = find_in(menu_table, property)) return kind_of(*row);
    return property == MN_NUM_ITEMS ? MenuPropertyKind::integer : MenuPropertyKind::none;
}

bool menu_is_item_type(int type) { return class_of(type) != 0 || type == MT_EDIT_SPECIAL; }

bool menu_property_applies(const MenuProperty<menu_item_rec>& property, int item_type) {
    return (property.item_classes & class_of(item_type)) != 0;
}

int menu_read_property(const menu_rec& menu, int property, MenuValue& value) {
    if (property != MN_NUM_ITEMS) return read_value(menu, find_in(menu_table, property), value);
    value.number = static_cast<int>(menu.items.size());
    return MNERR_OK;
}

int menu_read_property(const menu_item_rec& item, int property, MenuValue& value) {
    return read_value(item, applicable_property(item, property), value);
}

int menu_write_property(menu_rec& menu, int property, const MenuValue& value, bool& changed) {
    if (property == MN_NAME || property == MN_NUM_ITEMS) return MNERR_READ_ONLY;
    return write_value(menu, find_in(menu_table, property), value, changed);
}

int menu_write_property(menu_item_rec& item, int property, const MenuValue& value, bool& changed) {
    if (property == MNI_TYPE && class_of(item.type) != 0) return MNERR_READ_ONLY;
    return write_value(item, applicable_property(item, property), value, changed);
}

std::unique_ptr<menu_rec> menu_new_menu(std::string_view name) {
    auto menu = std::make_unique<menu_rec>();
    menu->name = name;
    menu->flags = {MenuFlag::active, MenuFlag::show_accelerator, MenuFlag::accelerator_active};
    return menu;
}

std::unique_ptr<menu_item_rec> menu_new_item(const menu_rec& menu, int type) {
    constexpr auto menus_own_flags = Flags<MenuFlag>::from_bits(0xE0);
    auto item = std::make_unique<menu_item_rec>();
    item->type = type;
    item->flags = menu.flags.without(menus_own_flags);
    if (type != MI_TOGGLE_BTTN) item->flags.clear(MenuFlag::indicator);
    return item;
}

}  // namespace kov
