// The bar that the frame shows, and the pop-up menu.
#include <algorithm>
#include <utility>
#include <vector>

#include "mswin/context.h"
#include "mswin/menus/install.h"
#include "mswin/menus/native_menus.h"
#include "mswin/services/status_times.h"
#include "mswin/shell/frame_placement.h"
#include "px/menus/menus.h"
#include "runtime/memory.h"
#include "screen/windows/screen_hold.h"

namespace kov {
namespace {

struct MenuBar {
    HMENU menu;
    HMENU window_list = nullptr;
};

struct menu_state_rec {
    std::vector<MenuBar> bars;
    HMENU shown = nullptr;
    HMENU popup = nullptr;
    // What waits for the messages to be taken, in this order: giving the frame its bar, bringing the client's list
    // of windows up to date, drawing the bar.
    bool attach_pending = false;
    bool refresh_pending = false;
    bool redraw_pending = false;
};

menu_state_rec& state() { return immortal<menu_state_rec>(); }

bool holds_submenu(HMENU bar, HMENU submenu) {
    for (int position = GetMenuItemCount(bar) - 1; submenu && position >= 0; --position) {
        if (GetSubMenu(bar, position) == submenu) return true;
    }
    return false;
}

void attach_to_frame(HMENU bar, HMENU window_list) {
    SendMessageA(mw_context().client_wnd, WM_MDISETMENU, reinterpret_cast<WPARAM>(bar),
                 reinterpret_cast<LPARAM>(window_list));
}

// The client's list of windows leaves the bar shown before for the frame menu, so that the bar keeps none of it, and
// goes into the bar that takes its place. The frame shows the bar before until then: were it given the placeholder
// in between, it would show an empty bar meanwhile.
void attach_shown_bar() {
    const auto shown = std::ranges::find(state().bars, state().shown, &MenuBar::menu);
    if (shown == state().bars.end()) return attach_to_frame(mw_context().placeholder_bar, mw_context().frame_menu);
    attach_to_frame(nullptr, mw_context().frame_menu);
    attach_to_frame(shown->menu, nullptr);
    if (holds_submenu(shown->menu, shown->window_list)) attach_to_frame(nullptr, shown->window_list);
}

// Each time the frame is given a bar it lays itself out and paints itself whole, so the bar is given once the
// entries that a screen's opening adds have all come.
void mw_menu_bar_refresh() { state().attach_pending = true; }

void attach_pending_bar() {
    menu_state_rec& menus = state();
    if (!std::exchange(menus.attach_pending, false)) return;
    HWND frame = mw_context().frame_wnd;
    const HMENU before = GetMenu(frame);
    attach_shown_bar();
    // Another bar has been drawn whole.
    if (GetMenu(frame) != before) menus.redraw_pending = false;
}

void mw_menu_bar_redraw() {
    state().refresh_pending = true;
    mw_frame_menu_redraw_later();
}

void mw_menu_install_bar(const px_menu_request_rec& request) {
    state().shown = static_cast<HMENU>(request.handle);
    mw_menu_bar_refresh();
    if (state().shown) mw_edit_menu_update(state().shown);
    mw_menu_bar_redraw();
}

void mw_menu_destroy(void* native_menu) {
    const auto menu = static_cast<HMENU>(native_menu);
    if (menu && menu == state().shown) mw_menu_install_bar({});
    // The frame lets go of a bar before it is destroyed.
    attach_pending_bar();
    if (menu == state().popup) state().popup = nullptr;
    std::erase_if(state().bars, [&](const MenuBar& bar) { return bar.menu == menu; });
    if (IsMenu(menu)) DestroyMenu(menu);
}

void mw_popup_menu_show(int fill) {
    if (fill) {
        mw_menu_destroy(state().popup);
        state().popup = CreatePopupMenu();
        px_menu_popup_fill(state().popup);
    }
    POINT pointer{};
    GetCursorPos(&pointer);
    if (HWND frame = mw_context().frame_wnd) {
        // The menu's own message loop would leave the bar as it was until the menu closes, and takes other programs'
        // messages: the menu holds the screens, as a dialog does, so that its choice goes to the screen it was for.
        // The choice is taken before the hold ends, rather than posted to be taken with the messages that come next.
        mw_frame_menu_redraw_pending();
        const ScreenHold hold;
        const StatusTimesGoOn times;
        const auto chosen = static_cast<UINT>(
            TrackPopupMenu(state().popup, TPM_RIGHTBUTTON | TPM_RETURNCMD, pointer.x, pointer.y, 0, frame, nullptr));
        if (chosen != 0) SendMessageA(frame, WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
    }
}

void mw_menu_init() { attach_shown_bar(); }

// The placeholder, and with it the frame menu, goes with the frame.
void mw_menu_free_all() {
    while (!state().bars.empty()) mw_menu_destroy(state().bars.back().menu);
    mw_menu_destroy(state().popup);
}

}  // namespace

void mw_frame_menu_redraw_later() { state().redraw_pending = true; }

void mw_frame_menu_redraw_pending() {
    attach_pending_bar();
    menu_state_rec& menus = state();
    if (std::exchange(menus.refresh_pending, false)) SendMessageA(mw_context().client_wnd, WM_MDIREFRESHMENU, 0, 0);
    // The frame shows as the first messages are taken, with the first screen's bar, and paints itself whole once.
    if (mw_frame_show()) menus.redraw_pending = false;
    if (!std::exchange(menus.redraw_pending, false)) return;
    if (mw_context().frame_wnd) DrawMenuBar(mw_context().frame_wnd);
}

HMENU mw_menu_bar_create() { return state().bars.emplace_back(CreateMenu()).menu; }

bool mw_menu_is_bar(HMENU menu) {
    for (const MenuBar& bar : state().bars) {
        if (bar.menu == menu) return true;
    }
    return false;
}

bool mw_mdi_has_child_sysmenu(HMENU menu) {
    BOOL maximised = FALSE;
    SendMessageA(mw_context().client_wnd, WM_MDIGETACTIVE, 0, reinterpret_cast<LPARAM>(&maximised));
    return menu == state().shown && maximised && GetMenuItemCount(menu) > 0 &&
           !px_menu_node_of_handle(GetSubMenu(menu, 0)) && GetSubMenu(menu, 0);
}

void mw_menu_window_list_set(HMENU submenu, bool on) {
    // An entry without a submenu that goes takes no list with it.
    if (!submenu) return;
    for (MenuBar& bar : state().bars) {
        // Another submenu that goes leaves the list where it is.
        if (on ? !holds_submenu(bar.menu, submenu) : bar.window_list != submenu) continue;
        bar.window_list = on ? submenu : nullptr;
        // Windows puts a separator of its own before the list.
        const auto last = static_cast<UINT>(GetMenuItemCount(submenu) - 1);
        MENUITEMINFOA entry{.cbSize = sizeof entry, .fMask = MIIM_FTYPE};
        if (on && GetMenuItemInfoA(submenu, last, TRUE, &entry) && (entry.fType & MFT_SEPARATOR)) {
            DeleteMenu(submenu, last, MF_BYPOSITION);
        }
        if (bar.menu != state().shown) continue;
        mw_menu_bar_refresh();
        // The submenu that loses its list may be destroyed next: the client must hold it no longer by then.
        if (!on) attach_pending_bar();
    }
}

void mw_install_menu_bars() {
    HandlerTable& table = mw_handlers();
    table.on<mw_popup_menu_show>(PX_OP_MENU_POPUP);
    table.on<mw_menu_bar_redraw>(PX_OP_MENU_REDRAW);
    table.on<mw_menu_destroy>(PX_OP_MENU_DESTROY);
    table.on<mw_menu_install_bar>(PX_OP_MENU_INSTALL);
    mw_at_stage(ShellStage::client_created, mw_menu_init);
    mw_at_stage(ShellStage::closing, mw_menu_free_all);
}

void mw_install_menus() {
    mw_install_toolbars();
    mw_install_splitters();
    mw_install_menu_bars();
    mw_install_menu_entries();
    mw_install_menu_commands();
}

}  // namespace kov
