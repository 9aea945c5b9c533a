// The library's life, and what the host's frame and message loop hand to it.
#include "kovmfc/library.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "mswin/boundary.h"

namespace kov {

mfc::SMPxMwToolBar* ToolbarChain::find(std::string_view name) const {
    for (const auto& toolbar : toolbars) {
        if (toolbar->placement().name == mfc::cut_name(name)) return toolbar.get();
    }
    return nullptr;
}

namespace mfc {

std::shared_ptr<toolbar_rec> toolbar_state_rec::placement(std::string_view name) {
    name = cut_name(name);
    for (const auto& known : placements) {
        if (known->name == name) return known;
    }
    // The host's memory, which the clean-up gives back.
    auto made = std::allocate_shared<toolbar_rec>(TableAllocator<toolbar_rec>(table));
    made->name = name;
    made->allowed_sites = may_move(name) ? all_sites : 0;
    return placements.emplace_front(std::move(made));
}

bool toolbar_state_rec::may_move(std::string_view name) const {
    return (*table.mode != 0 && !name.empty()) || table.get_int(PR_APPLICATION, PR_KOV70_DISABLE_NEW_MENU_STYLE) != 1;
}

std::vector<SMPxMwToolBar*> toolbar_state_rec::current_toolbars() const {
    std::vector<SMPxMwToolBar*> result;
    if (!current) return result;
    for (const auto& toolbar : current->toolbars) {
        if (toolbar->handle()) result.push_back(toolbar.get());
    }
    return result;
}

namespace {

constexpr UINT kick_idle_message = 0x36A;
constexpr std::string_view host_class_prefix = "kov";

// The nearest window of the host's or of the library's decides.
bool is_in_own_window(HWND window) {
    for (; window; window = GetParent(window)) {
        char prefix[sizeof own_class_prefix] = "";
        GetClassNameA(window, prefix, sizeof prefix);
        if (prefix == host_class_prefix) return false;
        if (prefix == std::string_view(own_class_prefix)) return true;
    }
    return false;
}

// Escape gives up the drag of a toolbar or of a splitter's bar.
bool cancels_drag(const MSG& message) {
    if (message.message != WM_KEYDOWN || message.wParam != VK_ESCAPE || !Window::of<Window>(GetCapture())) return false;
    return is_in_own_window(GetCapture()) && ReleaseCapture();
}

// A floating toolbar has no use for keys, so typing goes on in the frame.
void return_key_to_frame(MSG& message, HWND frame) {
    if (message.message < WM_KEYFIRST || message.message > WM_KEYLAST || !is_in_own_window(message.hwnd)) return;
    SetActiveWindow(frame);
    message.hwnd = GetFocus() ? GetFocus() : frame;
}

const SMPxMwToolInfo* find_tool(const toolbar_state_rec& library, int command) {
    if (!library.current) return nullptr;
    const auto& tools = library.current->tools;
    const auto tool = std::ranges::find_if(tools, [&](const auto& other) { return other->command == command; });
    return tool == tools.end() ? nullptr : tool->get();
}

void give_tooltip(NMTTDISPINFOA& request, const SMPxMwToolInfo& tool) {
    lstrcpynA(request.szText, tool.tooltip.c_str(), std::size(request.szText));
}

void give_tooltip(NMTTDISPINFOW& request, const SMPxMwToolInfo& tool) {
    const int room = std::size(request.szText) - 1;
    const int length = std::min<int>(room, std::ssize(tool.tooltip));
    request.szText[MultiByteToWideChar(CP_ACP, 0, tool.tooltip.c_str(), length, request.szText, room)] = 0;
}

template <typename Request>
void answer_text_request(NMHDR& header, const SMPxMwToolInfo& tool, bool tooltips_on) {
    Request& request = reinterpret_cast<Request&>(header);
    request.lpszText = tooltips_on ? request.szText : nullptr;
    if (tooltips_on) give_tooltip(request, tool);
}

// While a tooltip shows, the host behaves as if the tool's menu item were highlighted.
void on_tooltip(const toolbar_state_rec& library, NMHDR& header, const SMPxMwToolInfo& tool) {
    const bool tooltips_on = library.table.tooltips_on != 0;
    if (header.code == TTN_GETDISPINFOA) return answer_text_request<NMTTDISPINFOA>(header, tool, tooltips_on);
    if (header.code == TTN_GETDISPINFOW) return answer_text_request<NMTTDISPINFOW>(header, tool, tooltips_on);
    HWND frame = library.frame.window();
    HMENU menu = GetMenu(frame);
    if (!menu) return;
    if (header.code == TTN_SHOW) {
        const int item = tool.item_id ? tool.item_id : tool.command;
        PostMessageA(frame, WM_MENUSELECT, static_cast<WPARAM>(item), reinterpret_cast<LPARAM>(menu));
    } else {
        PostMessageA(frame, WM_MENUSELECT, ~WPARAM{0}, 0);
    }
}

BOOL CALLBACK tell_of_colours(HWND window, LPARAM) try {
    if (Window::of<Window>(window)) SendMessageA(window, WM_SYSCOLORCHANGE, 0, 0);
    return TRUE;
} catch (...) {
    return FALSE;
}

// The host's own windows hear of the change from it.
void tell_own_windows_of_colours(HWND top) {
    if (top) EnumChildWindows(top, tell_of_colours, 0);
}

}  // namespace
}  // namespace mfc

using namespace mfc;

void sm_PxMfcInitToolBar(runtime_service_table* table) try {
    mw_within_boundary([&] {
        InitCommonControls();
        // In the host's memory, and never freed: the host may still destroy its toolbars after the clean-up. Without
        // it no other call may be made.
        void* block = table->allocate(sizeof(toolbar_state_rec));
        if (block) table->library = new (block) toolbar_state_rec(*table);
    });
} catch (...) {
}

void sm_PxMfcCleanUp(runtime_service_table* table) try {
    if (!table->library) return;
    table->library->frame.release();
    table->library->placements.clear();
} catch (...) {
}

int sm_PxMfcPreTranslateMessage(MSG* message, runtime_service_table* table) try {
    if (!table->library || !table->library->frame.window() || message->message == kick_idle_message ||
        cancels_drag(*message))
        return 1;
    return_key_to_frame(*message, table->library->frame.window());
    return 0;
} catch (...) {
    return {};
}

void sm_PxMfcToolBarProcessOnIdle(runtime_service_table* table) try {
    mw_within_boundary([&] {
        if (!GetActiveWindow()) return;
        table->library->frame.keep_floating_bars_above();
        HWND frame = table->library->frame.window();
        for (const SMPxMwToolBar* toolbar : table->library->current_toolbars()) {
            if (!toolbar->is_shown()) continue;
            if (HMENU menu = GetMenu(frame)) SendMessageA(frame, WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
            SendMessageA(toolbar->handle(), idle_update_message, 0, 0);
            if (HWND floating = toolbar->floating_window()) SendMessageA(floating, idle_update_message, 0, 0);
        }
    });
} catch (...) {
}

int sm_PxMfcNotify(int command, NMHDR* header, runtime_service_table* table) try {
    if (header->code == TBN_QUERYINSERT || header->code == TBN_QUERYDELETE) return 1;
    if (!is_tooltip_notification(*header)) return 0;
    if (const SMPxMwToolInfo* tool = find_tool(*table->library, command)) on_tooltip(*table->library, *header, *tool);
    return 1;
} catch (...) {
    return {};
}

void sm_PxMfcSysColorChange(runtime_service_table* table) try {
    mw_within_boundary([&] {
        toolbar_state_rec& library = *table->library;
        tell_own_windows_of_colours(library.frame.window());
        for (const SMPxMwToolBar* toolbar : library.current_toolbars())
            tell_own_windows_of_colours(toolbar->floating_window());
        for (const ToolbarChain& chain : library.chains) {
            for (const auto& toolbar : chain.toolbars) toolbar->discard_buttons();
        }
        library.frame.lay_out();
    });
} catch (...) {
}

void sm_PxMfcAddStatusBar(HWND status_bar, runtime_service_table* table) try {
    mw_within_boundary([&] {
        if (IsWindow(status_bar)) table->library->frame.add_status_bar(status_bar);
    });
} catch (...) {
}

int sm_PxMfcStatusBarWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    SMPxMwStatusBar* bar = Window::of<SMPxMwStatusBar>(window);
    return bar && bar->handle_request({message, wparam, lparam});
} catch (...) {
    return {};
}

}  // namespace kov
