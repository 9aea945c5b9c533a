#include "widgets/status_bar/status_bar.h"

#include <windows.h>

#include <commctrl.h>

#include <optional>

#include "menus/status_bar/status_bar.h"
#include "mswin/context.h"
#include "mswin/gdi/colors.h"
#include "mswin/gdi/fonts.h"
#include "mswin/gdi/text.h"
#include "mswin/monitors.h"
#include "mswin/screens/screen_window.h"
#include "px/opcodes.h"
#include "px/services/status_line.h"
#include "px/settings/colors.h"
#include "widgets/status_bar/status_window.h"

namespace kov {
namespace {

wc_statusbar_rec* frame_bar() { return wc_statusbar_rec::of(mw_context().status_wnd); }

HWND wc_statusbar_create(HWND frame, const StatusBarSettings& settings) {
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_BAR_CLASSES};
    InitCommonControlsEx(&classes);
    const HWND window = CreateWindowExA(
        0, STATUSCLASSNAMEA, "", WS_CHILD | WS_CLIPSIBLINGS | SBARS_SIZEGRIP, 0, client_rect(frame).bottom, 0, 0, frame,
        reinterpret_cast<HMENU>(INT_PTR{status_bar_id}), mw_context().instance, nullptr);
    if (!window) return nullptr;
    wc_statusbar_rec::adopt(window, settings).set_font(mw_configured_font(settings.font));
    ShowWindow(window, SW_SHOW);
    mw_hooks.toolbars_add_status_bar(window);
    return window;
}

void wc_statusbar_fit_client() {
    const ShellContext& context = mw_context();
    const HWND bar = context.status_wnd;
    if (!bar || IsIconic(context.frame_wnd)) return;
    SendMessageA(bar, SB_SETMINHEIGHT, HIWORD(SendMessageA(bar, status_bar_size_for, 0, 0)), 0);
    SendMessageA(bar, WM_SIZE, SIZE_RESTORED, 0);
    RECT area = client_rect(context.frame_wnd);
    area.bottom -= height_of(window_rect(bar));
    mw_hooks.toolbars_client_rect(area);
    MoveWindow(context.client_wnd, area.left, area.top, width_of(area), height_of(area), TRUE);
}

void set_font(std::string_view text) {
    if (wc_statusbar_rec* bar = frame_bar()) bar->set_font(mw_configured_font(text));
    wc_statusbar_fit_client();
}

void draw_pane(const DRAWITEMSTRUCT& item) {
    if (const wc_statusbar_rec* bar = wc_statusbar_rec::of(item.hwndItem))
        bar->draw_pane(item.hDC, static_cast<int>(item.itemID));
}

void wc_statusbar_show_lock_key(int virtual_key) {
    const sb_layout_rec* layout = menu_sb_current();
    if (!layout) return;
    const int kind = virtual_key == VK_CAPITAL ? SBS_CAPS : virtual_key == VK_NUMLOCK ? SBS_NUM : SBS_SCROLL;
    const bool locked = (GetKeyState(virtual_key) & 1) != 0;
    const std::string text(locked ? wc_statusbar_indicator_word(kind) : "");
    for (size_t index = 0; index < layout->sections.size(); ++index) {
        if (layout->sections[index].kind == kind) sm_sb_settext(static_cast<int>(index), text.c_str());
    }
}

// Null for the window's plain colours.
std::optional<StatusRun> run_for(const AttributeRun& run) {
    const px_color_rec colors = px_attr_colors(run.attribute);
    const std::optional<COLORREF> text = mw_color_of_text(colors.foreground);
    const std::optional<COLORREF> background = mw_color_of_text(colors.background);
    if (run.attribute == WHITE || !text || !background) return std::nullopt;
    return StatusRun{run.first, (run.attribute & (B_BACKATT | REVERSE)) != 0 ? OPAQUE : TRANSPARENT, 0, *text,
                     *background};
}

// A screen shows its status line in a window of its own, which is given the colours just as the frame's bar is.
void show_status(const StatusText& status) {
    const StatusRequest& request = *status.request;
    const mw_screen_window_rec* screen = mw_screen_window(status.form);
    const HWND target = screen ? screen->window : mw_context().status_wnd;
    if (!target) return;
    mw_window_set_text(target, request.cache.text);
    for (const AttributeRun& run : request.cache.runs) {
        if (run.first + run.length < request.first) continue;
        const std::optional<StatusRun> colored = run_for(run);
        SendMessageA(target, status_bar_insert_run, static_cast<WPARAM>(run.first),
                     colored ? reinterpret_cast<LPARAM>(&*colored) : 0);
    }
    SendMessageA(target, status_bar_truncate_runs, request.cache.text.size(), 0);
    if (const wc_statusbar_rec* bar = screen ? nullptr : frame_bar()) bar->invalidate_from(request.first);
}

void wc_statusbar_layout() {
    wc_statusbar_rec* bar = frame_bar();
    if (!bar) return;
    bar->lay_out();
    for (const int key : {VK_NUMLOCK, VK_CAPITAL, VK_SCROLL}) wc_statusbar_show_lock_key(key);
}

}  // namespace

void wc_install_status_bar() {
    mw_at_stage(ShellStage::register_classes, [] { wc_statusbar_rec::register_class(mw_context().instance); });
    mw_hooks.status_bar_create = wc_statusbar_create;
    mw_hooks.status_bar_set_font = set_font;
    mw_hooks.status_bar_fit_client = wc_statusbar_fit_client;
    mw_hooks.status_bar_draw_pane = draw_pane;
    mw_hooks.status_bar_show_lock_key = wc_statusbar_show_lock_key;
    mw_handlers().on<show_status>(PX_OP_STATUS_TEXT);
    mw_handlers().on<wc_statusbar_layout>(PX_OP_STATUS_LAYOUT);
}

}  // namespace kov
