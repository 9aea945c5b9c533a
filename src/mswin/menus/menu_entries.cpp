// The entries that show menu items. Each carries its item's address, since positions do not correspond: an item may
// have three entries or none, and Windows adds entries of its own.
#include <algorithm>
#include <optional>
#include <ranges>
#include <string>

#include <kov/menus.h>

#include "menus/menu/records.h"
#include "mswin/context.h"
#include "mswin/gdi/text.h"
#include "mswin/ini.h"
#include "mswin/menus/install.h"
#include "mswin/menus/native_menus.h"
#include "objects/application.h"
#include "px/menus/menus.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

struct StandardEntry {
    UINT command;
    const char* label_key;
    const char* label;
    const char* accelerator_key;
    const char* accelerator = "";  // in a drop-down only
};

// In the order in which they show.
constexpr StandardEntry window_entries[] = {
    {cascade_command, "CascadeLabelAndMnemonic", "&Cascade", "CascadeAccelerator"},
    {tile_command, "TileLabelAndMnemonic", "&Tile", "TileAccelerator"},
    {arrange_icons_command, "ArrangeIconsLabelAndMnemonic", "Arrange &Icons", "ArrangeIconsAccelerator"},
};

constexpr StandardEntry edit_entries[] = {
    {MT_EDIT_CUT, "CutLabelAndMnemonic", "Cu&t", "CutAccelerator", "Ctrl+X"},
    {MT_EDIT_DELETE, "DeleteLabelAndMnemonic", "Delete", "DeleteAccelerator", "Del"},
    {MT_EDIT_PASTE, "PasteLabelAndMnemonic", "&Paste", "PasteAccelerator", "Ctrl+V"},
    {MT_EDIT_SELECT, "SelectAllLabelAndMnemonic", "&Select All", "SelectAllAccelerator", "Ctrl+A"},
    {MT_EDIT_COPY, "CopyLabelAndMnemonic", "&Copy", "CopyAccelerator", "Ctrl+C"},
    {MT_EDIT_CLEAR, "ClearLabelAndMnemonic", "Clear", "ClearAccelerator"},
    // Applications' INI files spell the key so.
    {MT_EDIT_SPECIAL, "PasteSpecialLabelAndMnemonic", "Paste &Special", "PasetSpecialAccelerator"},
};

constexpr int max_depth = 12;
int depth = 0;  // of the submenu being built

HMENU menu_of(const px_menu_request_rec& request) { return static_cast<HMENU>(request.handle); }

std::string standard_text(const char* section, const StandardEntry& entry, HMENU menu) {
    return mw_ini_get(section, entry.label_key, entry.label) + "\t" +
           mw_ini_get(section, entry.accelerator_key, mw_menu_is_bar(menu) ? "" : entry.accelerator);
}

std::string mw_menu_label(const menu_item_rec& item, HMENU menu) {
    const std::string label = px_menu_item_label(item);
    const bool is_submenu = item.type == MI_SUBMENU;
    std::string text = mw_label_mnemonic(label.empty() && is_submenu ? "MenuItem" : label, item.mnemonic_position());
    if (item.accelerator && item.flags.has(MenuFlag::show_accelerator) && !is_submenu && !mw_menu_is_bar(menu)) {
        text += '\t';
        text += text_view(sm_keylabel(item.accelerator));
    }
    return text;
}

UINT type_of(const menu_item_rec& item) {
    if (item.type == MI_SEPARATOR) return MFT_SEPARATOR;
    return item.flags.has(MenuFlag::is_help) && app_flag(AppFlag::windows_honor_is_help) ? MFT_RIGHTJUSTIFY : 0;
}

// The last, if it has several.
std::optional<UINT> entry_of(const menu_item_rec& item, HMENU menu) {
    for (int position = GetMenuItemCount(menu) - 1; position >= 0; --position) {
        MENUITEMINFOA entry{.cbSize = sizeof entry, .fMask = MIIM_DATA};
        GetMenuItemInfoA(menu, static_cast<UINT>(position), TRUE, &entry);
        if (entry.dwItemData == reinterpret_cast<ULONG_PTR>(&item)) return position;
    }
    return std::nullopt;
}

// After the nearest item before it that has an entry.
UINT mw_menu_position(const menu_item_rec& item, HMENU menu) {
    if (const menu_node_rec* node = px_menu_node_of_handle(menu)) {
        const auto& items = node->menu->items;
        const auto own = std::ranges::find(items, &item, [](const auto& other) { return other.get(); });
        for (const auto& other : std::ranges::subrange(items.begin(), own) | std::views::reverse) {
            if (const std::optional<UINT> position = entry_of(*other, menu)) return *position + 1;
        }
    }
    return mw_mdi_has_child_sysmenu(menu) ? 1 : 0;
}

struct Entry {
    std::string text{};
    UINT command = 0;
    UINT state = 0;
    HMENU submenu = nullptr;
};

int insert_entry(const px_menu_request_rec& request, UINT position, Entry entry) {
    const UINT text = request.item->type == MI_SEPARATOR ? 0 : MIIM_STRING;
    const MENUITEMINFOA info{.cbSize = sizeof info,
                             .fMask = MIIM_FTYPE | MIIM_STATE | MIIM_ID | MIIM_SUBMENU | MIIM_DATA | text,
                             .fType = type_of(*request.item),
                             .fState = entry.state,
                             .wID = entry.command,
                             .hSubMenu = entry.submenu,
                             .dwItemData = reinterpret_cast<ULONG_PTR>(request.item),
                             .dwTypeData = entry.text.data()};
    return InsertMenuItemA(menu_of(request), position, TRUE, &info) ? px_ok : px_failed;
}

int mw_menu_insert_submenu(const px_menu_request_rec& request, UINT position) {
    const bool too_deep = depth >= max_depth;
    const UINT state = request.item->flags.has(MenuFlag::active) && !too_deep ? 0 : MFS_GRAYED;
    HMENU submenu = CreatePopupMenu();
    if (insert_entry(request, position, {mw_menu_label(*request.item, menu_of(request)), 0, state, submenu}) != px_ok) {
        DestroyMenu(submenu);
        return px_failed;
    }
    const ScopedValue deeper(depth, depth + 1);
    if (request.instance && !too_deep) px_menu_build(*request.instance, submenu);
    return px_ok;
}

int mw_menu_insert_command(const px_menu_request_rec& request, UINT position) {
    const menu_item_rec& item = *request.item;
    const UINT state =
        (item.flags.has(MenuFlag::active) ? 0 : MFS_GRAYED) | (item.flags.has(MenuFlag::indicator) ? MFS_CHECKED : 0);
    return insert_entry(request, position, {mw_menu_label(item, menu_of(request)), mw_menu_item_command(item), state});
}

int mw_menu_insert_item(const px_menu_request_rec& request) {
    HMENU menu = menu_of(request);
    if (!menu) return px_menu_build(*request.instance, mw_menu_bar_create());
    if (mw_menu_is_bar(menu)) px_menu_request_redraw();

    const int type = request.item->type;
    UINT position = mw_menu_position(*request.item, menu);
    const auto insert_standard = [&](const char* section, const StandardEntry& entry) {
        insert_entry(request, position++, {standard_text(section, entry, menu), entry.command});
    };
    switch (type) {
        case MI_SEPARATOR: return insert_entry(request, position, {});
        case MI_SUBMENU: return mw_menu_insert_submenu(request, position);
        case MI_ACTION_BTTN:
        case MI_TOGGLE_BTTN: return mw_menu_insert_command(request, position);
        case MT_WINDOWS_LIST: mw_menu_window_list_set(menu, true); break;
        case MT_WINDOWS_OPT:
            for (const StandardEntry& entry : window_entries) insert_standard("Corvane WindowsMenu", entry);
            break;
        default:
            for (const StandardEntry& entry : edit_entries) {
                if (entry.command == static_cast<UINT>(type)) insert_standard("Corvane EditMenu", entry);
            }
    }
    return px_ok;
}

void redraw_if_in_frame(HMENU menu) {
    if (menu == GetMenu(mw_context().frame_wnd)) mw_frame_menu_redraw_later();
}

void mw_menu_delete_item(const px_menu_request_rec& request) {
    HMENU menu = menu_of(request);
    if (request.item->type == MT_WINDOWS_LIST) return mw_menu_window_list_set(menu, false);
    while (const std::optional<UINT> position = entry_of(*request.item, menu)) {
        mw_menu_window_list_set(GetSubMenu(menu, static_cast<int>(*position)), false);
        if (!DeleteMenu(menu, *position, MF_BYPOSITION)) break;
    }
    redraw_if_in_frame(menu);
}

void mw_menu_update_item(const px_menu_request_rec& request) {
    const menu_item_rec& item = *request.item;
    HMENU menu = menu_of(request);
    const std::optional<UINT> position = entry_of(item, menu);
    if (!position || item.type == MI_SEPARATOR || item.type == MT_WINDOWS_OPT) return;
    if (request.property == MNI_SUBMENU) {
        mw_menu_delete_item(request);
        mw_menu_insert_item(request);
        return;
    }
    MENUITEMINFOA entry{.cbSize = sizeof entry, .fMask = MIIM_FTYPE | MIIM_STATE};
    GetMenuItemInfoA(menu, *position, TRUE, &entry);
    entry.fType = type_of(item);
    const auto set_state = [&](UINT bits, bool on) { entry.fState = on ? entry.fState | bits : entry.fState & ~bits; };
    std::string text = mw_menu_label(item, menu);
    switch (request.property) {
        case MNI_SEP_STYLE: break;
        case MNI_INDICATOR: set_state(MFS_CHECKED, item.flags.has(MenuFlag::indicator)); break;
        case MNI_ACTIVE: set_state(MFS_GRAYED, !item.flags.has(MenuFlag::active)); break;
        default: entry.fMask |= MIIM_STRING; entry.dwTypeData = text.data();
    }
    SetMenuItemInfoA(menu, *position, TRUE, &entry);
    redraw_if_in_frame(menu);
}

}  // namespace

UINT mw_menu_item_command(const menu_item_rec& item) {
    return first_item_command + static_cast<UINT>(px_menu_item_index(item));
}

void mw_install_menu_entries() {
    HandlerTable& table = mw_handlers();
    table.on<mw_menu_insert_item>(PX_OP_MENU_CREATE);
    table.on<mw_menu_delete_item>(PX_OP_MENU_ITEM_DELETE);
    table.on<mw_menu_update_item>(PX_OP_MENU_ITEM_CHANGE);
}

}  // namespace kov
