// What the user does in a menu, and which of the standard Edit entries the current field allows.
#include <utility>

#include <kov/fields.h>
#include <kov/menus.h>
#include <kov/status_line.h>

#include "menus/menu/records.h"
#include "mswin/context.h"
#include "mswin/menus/install.h"
#include "mswin/menus/native_menus.h"
#include "mswin/shell_hooks.h"
#include "px/fields/editing.h"
#include "px/fields/field.h"
#include "px/menus/menus.h"
#include "screen/cursor/current_field.h"
#include "screen/cursor/field_search.h"

namespace kov {
namespace {

const menu_item_rec* item_of_command(UINT command) {
    const bool is_item = command >= first_item_command && command <= last_item_command;
    return is_item ? px_menu_table_get(static_cast<int>(command - first_item_command)) : nullptr;
}

bool shows_text(const element_rec& element) {
    switch (px_array_kind(*element.field)) {
        case px_widget_kind::multiline_text:
            return sm_ww_length(element.field_number) > 0 || sm_dlength(element.field_number) > 0;
        case px_widget_kind::single_line_text:
        case px_widget_kind::combo_box:
        case px_widget_kind::grid_column: return sm_dlength(element.field_number) > 0;
        default: return false;
    }
}

void run_edit_command(UINT command, element_rec& element) {
    if (command <= MT_EDIT_PASTE && inp_is_protected(element, Protection::entry)) return;
    switch (command) {
        case MT_EDIT_CUT: px_edit_cut(element); break;
        case MT_EDIT_DELETE: px_edit_delete(element, 0); break;
        case MT_EDIT_PASTE: px_edit_paste(element, PasteSource::clipboard); break;
        case MT_EDIT_SELECT: px_edit_select_all_move(element); break;
        case MT_EDIT_COPY: px_edit_copy(element); break;
        default: px_edit_clear(element); break;
    }
}

bool mw_menu_command(const WindowMessage& event) {
    const UINT command = LOWORD(event.wparam);
    if (const menu_item_rec* item = item_of_command(command)) {
        px_menu_item_chosen(*item);
        return true;
    }
    if (command >= MT_EDIT_CUT && command <= MT_EDIT_CLEAR) {
        if (element_rec* element = scr_current_element()) run_edit_command(command, *element);
        return true;
    }
    HWND client = mw_context().client_wnd;
    switch (command) {
        case arrange_icons_command: SendMessageA(client, WM_MDIICONARRANGE, 0, 0); return true;
        case tile_command: SendMessageA(client, WM_MDITILE, 0, 0); return true;
        case cascade_command: SendMessageA(client, WM_MDICASCADE, 0, 0); return true;
        default: return false;
    }
}

// The parameters of WM_MENUSELECT.
struct Selection {
    UINT id() const { return LOWORD(word); }
    bool has(UINT flag) const { return (HIWORD(word) & flag) != 0; }
    bool is_closing() const { return HIWORD(word) == MAXWORD && !menu; }
    bool is_system() const { return has(MF_SYSMENU) || id() > last_item_command; }
    bool is_item_command() const {
        return !is_closing() && !is_system() && !has(MF_POPUP) && id() >= first_item_command;
    }
    const menu_node_rec* submenu() const { return px_menu_node_of_handle(GetSubMenu(menu, static_cast<int>(id()))); }
    const menu_item_rec* item() const {
        if (is_system()) return nullptr;
        return !has(MF_POPUP) ? item_of_command(id()) : submenu() ? submenu()->owner->item : nullptr;
    }
    // The item whose status text an entry that is no item's command shows: a standard Edit entry's own item when it
    // has a text, else, as for the Window entries and the open screens that Windows lists, the item that opens the
    // menu. Null for any other entry.
    const menu_item_rec* standard_item() const {
        if (is_closing() || has(MF_SYSMENU) || has(MF_POPUP) || is_item_command()) return nullptr;
        const menu_node_rec* node = px_menu_node_of_handle(menu);
        if (!node) return nullptr;
        MENUITEMINFOA entry{.cbSize = sizeof entry, .fMask = MIIM_DATA};
        if (GetMenuItemInfoA(menu, id(), FALSE, &entry) && entry.dwItemData) {
            for (const auto& item : node->menu->items) {
                const bool described = item->status_text && !item->status_text->empty();
                if (entry.dwItemData == reinterpret_cast<ULONG_PTR>(item.get()) && described) return item.get();
            }
        }
        return node->owner ? node->owner->item : nullptr;
    }

    WPARAM word;
    HMENU menu;
};

bool mw_menu_select(const WindowMessage& event) {
    const Selection selection{event.wparam, reinterpret_cast<HMENU>(event.lparam)};
    const menu_item_rec* item = selection.item();
    // An entry whose item has gone is left to Windows.
    if (!item && selection.is_item_command()) return false;
    if (item && selection.has(MF_POPUP)) {
        px_menu_entry_function(*selection.submenu());
    } else if (const menu_node_rec* node = item ? px_menu_node_of_handle(selection.menu) : nullptr) {
        px_menu_exit_function(*node);
    }
    px_menu_status_text(item ? item : selection.standard_item());
    sm_m_flush();
    return selection.is_closing() || !selection.is_system();
}

bool mw_menu_help(WPARAM word, HMENU menu) {
    const menu_item_rec* item = Selection{word, menu}.item();
    if (item) px_menu_help(*item);
    return item != nullptr;
}

}  // namespace

void mw_edit_menu_update(HMENU menu) {
    // Asking about the clipboard may take in messages that other programs send, and what they ask for (a DDE
    // conversation on another screen) may replace the current screen. So it is asked before the current field is read.
    const bool clipboard_has_text = IsClipboardFormatAvailable(CF_TEXT);
    element_rec* element = scr_current_element();
    const bool takes_entry = element && !inp_is_protected(*element, Protection::entry);
    const bool has_selection = element && px_edit_has_selection(*element);
    const bool can_paste = takes_entry && clipboard_has_text;
    const std::pair<UINT, bool> entries[] = {
        {MT_EDIT_CUT, takes_entry && has_selection},
        {MT_EDIT_DELETE, takes_entry && has_selection},
        {MT_EDIT_COPY, has_selection},
        {MT_EDIT_PASTE, can_paste},
        {MT_EDIT_SPECIAL, can_paste},
        {MT_EDIT_CLEAR, element && !inp_is_protected(*element, Protection::clearing)},
        {MT_EDIT_SELECT, element && shows_text(*element)},
    };
    for (const auto& [command, applies] : entries) EnableMenuItem(menu, command, applies ? MF_ENABLED : MF_GRAYED);
}

void mw_install_menu_commands() {
    mw_hooks.menu_command = mw_menu_command;
    mw_hooks.edit_menu_update = mw_edit_menu_update;
    mw_hooks.menu_select = mw_menu_select;
    mw_hooks.menu_help = mw_menu_help;
}

}  // namespace kov
