// Turns the interface's toolbar requests into calls of the toolbar library.
#include <algorithm>
#include <map>
#include <vector>

#include <kov/menus.h>

#include "menus/menu/records.h"
#include "mswin/context.h"
#include "mswin/menus/install.h"
#include "mswin/menus/native_menus.h"
#include "mswin/menus/service_table.h"
#include "mswin/shell_hooks.h"
#include "objects/properties.h"
#include "px/menus/menus.h"
#include "runtime/memory.h"

namespace kov {
namespace {

constexpr runtime_service_table* services = &mw_service_table;

ToolbarChain* chain_of(const px_menu_request_rec& request) { return static_cast<ToolbarChain*>(request.handle); }
const char* text_of(const MenuText& text) { return text ? text->c_str() : ""; }
const char* null_if_empty(const MenuText& text) { return text && !text->empty() ? text->c_str() : nullptr; }

bool is_edit_tool(const menu_item_rec& item) { return item.type >= MT_EDIT_CUT && item.type <= MT_EDIT_CLEAR; }

bool has_tool(const menu_item_rec& item) {
    return item.type == MI_SEPARATOR || item.type == MI_ACTION_BTTN || item.type == MI_TOGGLE_BTTN ||
           is_edit_tool(item);
}

// The interface numbers the items that get no tool as well; the library does not. For each chain: whether the item
// of each number has a tool.
using ToolMap = std::map<const void*, std::vector<bool>>;
ToolMap& tool_map() { return immortal<ToolMap>(); }

// An item number that the map does not know yet counts as one past its end.
std::vector<bool>::iterator at_item(std::vector<bool>& tools, int index) {
    return tools.begin() + std::clamp<std::ptrdiff_t>(index, 0, std::ssize(tools));
}

int position_of(const px_menu_request_rec& request) {
    std::vector<bool>& tools = tool_map()[request.handle];
    return static_cast<int>(std::count(tools.begin(), at_item(tools, request.index), true));
}

void mw_toolbar_add_tool(const px_menu_request_rec& request) {
    const menu_item_rec& item = *request.item;
    std::vector<bool>& tools = tool_map()[request.handle];
    tools.insert(at_item(tools, request.index), has_tool(item));
    if (!has_tool(item)) return;
    const DWORD command = MAKELONG(is_edit_tool(item) ? item.type : 0, mw_menu_item_command(item));
    const char* toolbar = text_of(item.toolbar_name);
    if (item.type == MI_SEPARATOR) {
        return sm_PxMfcCreateTBSeparator(chain_of(request), toolbar, position_of(request), command, services);
    }
    const auto create = item.type == MI_TOGGLE_BTTN ? sm_PxMfcCreateTBToggle : sm_PxMfcCreateTBbutton;
    create(chain_of(request), toolbar, position_of(request), item.flags.has(MenuFlag::active),
           item.flags.has(MenuFlag::indicator), command, text_of(item.active_picture), text_of(item.armed_picture),
           text_of(item.hot_picture), text_of(item.inactive_picture), text_of(item.tooltip), text_of(item.button_label),
           services);
}

void mw_toolbar_delete_tool(const px_menu_request_rec& request) {
    if (has_tool(*request.item)) sm_PxMfcDeleteTool(chain_of(request), position_of(request));
    std::vector<bool>& tools = tool_map()[request.handle];
    if (const auto item = at_item(tools, request.index); item != tools.end()) tools.erase(item);
}

void mw_toolbar_update_tool(const px_menu_request_rec& request) {
    const menu_item_rec& item = *request.item;
    if (!has_tool(item) || item.type == MI_SEPARATOR) return;
    ToolbarChain* chain = chain_of(request);
    const int position = position_of(request);
    const auto picture = [&](int property, const MenuText& name) {
        return request.property == property ? null_if_empty(name) : nullptr;
    };
    switch (request.property) {
        case MNI_INDICATOR: return sm_PxMfcSetButtonChecked(chain, position, item.flags.has(MenuFlag::indicator));
        case MNI_ACTIVE: return sm_PxMfcSetButtonActive(chain, position, item.flags.has(MenuFlag::active));
        case MNI_TOOL_TIP: return sm_PxMfcChangeButtonTips(chain, position, text_of(item.tooltip));
        case MNI_BUTTON_LABEL: return sm_PxMfcChangeButtonLabel(chain, position, text_of(item.button_label));
        default:
            sm_PxMfcChangeButtonImage(chain, position, picture(MNI_ACT_PIXMAP, item.active_picture),
                                      picture(MNI_ARM_PIXMAP, item.armed_picture),
                                      picture(MNI_HOT_PIXMAP, item.hot_picture),
                                      picture(MNI_INACT_PIXMAP, item.inactive_picture));
    }
}

int mw_toolbar_create(const px_menu_request_rec& request) {
    return px_menu_toolbar_fill(request, sm_PxMfcCreateToolBar(services));
}

void mw_toolbar_destroy(void* chain) {
    tool_map().erase(chain);
    sm_PxMfcDestroyToolBar(static_cast<ToolbarChain*>(chain));
}

void mw_toolbar_show(const px_menu_request_rec& request) {
    if (!request.handle) return sm_PxMfcHideToolBar(services);
    sm_PxMfcDisplayToolBar(chain_of(request), services);
}

// The application's toolbar properties are those of the unnamed toolbar.
template <bool setting>
int toolbar_property(int property, prop_request_rec& request) {
    int value = static_cast<int>(request.value.integer);
    const int result = setting ? sm_PxMfcToolBarSetInfo("", property, &value, services)
                               : sm_PxMfcToolBarGetInfo("", property, &value, services);
    request.value.integer = value;
    return result;
}

bool on_notify(const WindowMessage& event) {
    return sm_PxMfcNotify(static_cast<int>(event.wparam), reinterpret_cast<NMHDR*>(event.lparam), services) != 0;
}

void update_tooltips() {
    services->tooltip_style = mw_tooltip_settings.style;
    services->tooltip_initial_delay = mw_tooltip_settings.initial_delay;
    services->tooltip_autopop_delay = mw_tooltip_settings.autopop_delay;
    sm_PxMfcUpdateTooltips(services);
}

bool on_status_bar_message(const WindowMessage& event) {
    return sm_PxMfcStatusBarWndProc(event.window, event.message, event.wparam, event.lparam) != 0;
}

void bind_library() {
    mw_service_table_update_context();
    sm_PxMfcInitToolBar(services);
    mw_hooks.toolbars_idle = [] { sm_PxMfcToolBarProcessOnIdle(services); };
    mw_hooks.toolbars_pre_translate = [](MSG& message) { return sm_PxMfcPreTranslateMessage(&message, services) != 0; };
    mw_hooks.toolbars_notify = on_notify;
    mw_hooks.toolbars_colors_changed = [] { sm_PxMfcSysColorChange(services); };
    mw_hooks.toolbars_tooltips_changed = update_tooltips;
    mw_hooks.toolbars_add_status_bar = [](HWND window) { sm_PxMfcAddStatusBar(window, services); };
    mw_hooks.toolbars_status_bar_message = on_status_bar_message;
    mw_hooks.toolbars_client_rect = [](RECT& rest) { sm_PxMfcGetClientRect(&rest, services); };
}

}  // namespace

void mw_install_toolbars() {
    HandlerTable& table = mw_handlers();
    table.on<mw_toolbar_create>(PX_OP_TOOLBAR_CREATE);
    table.on<mw_toolbar_destroy>(PX_OP_TOOLBAR_DESTROY);
    table.on<mw_toolbar_show>(PX_OP_TOOLBAR_SHOW);
    table.on<mw_toolbar_add_tool>(PX_OP_TOOL_CREATE);
    table.on<mw_toolbar_delete_tool>(PX_OP_TOOL_DELETE);
    table.on<mw_toolbar_update_tool>(PX_OP_TOOL_CHANGE);
    table.on<[] { sm_PxMfcSyncToolBar(services); }>(PX_OP_TOOLBAR_SYNC);
    table.on<[](int on) { services->tooltips_on = on; }>(PX_OP_TOOLTIPS_ON);
    table.on<toolbar_property<false>>(PX_OP_TOOLBAR_GET_INFO);
    table.on<toolbar_property<true>>(PX_OP_TOOLBAR_SET_INFO);
    mw_at_stage(ShellStage::frame_created, bind_library);
    mw_at_stage(ShellStage::closing, [] { sm_PxMfcCleanUp(services); });
}

}  // namespace kov
