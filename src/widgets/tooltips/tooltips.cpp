#include "widgets/tooltips/tooltips.h"

#include <commctrl.h>
#include <windowsx.h>

#include <map>
#include <vector>

#include <kov/properties.h>

#include "fields/field_info.h"
#include "fields/text_edits.h"
#include "menus/tabs/tab.h"
#include "mswin/context.h"
#include "mswin/gdi/text.h"
#include "mswin/monitors.h"
#include "objects/options.h"
#include "px/forms/form.h"
#include "px/setup.h"
#include "px/widgets/grid.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/text.h"
#include "screen/properties/object_operations.h"
#include "widgets/fields/control.h"
#include "widgets/fields/widget_hooks.h"
#include "widgets/graphs/graph.h"

namespace kov {
namespace {

constexpr LPARAM no_width_limit = -1;
constexpr int system_delay = -1;

struct Tooltips {
    std::map<HWND, std::vector<HWND>> tools;  // the windows that were registered for a record's window
    HWND area_window = nullptr;               // while a tip is up, its window and the part of it that the tip is about
    RECT area{};
    std::string text;  // the control reads these after it has asked for them
    std::wstring wide_text;
};

Tooltips& state() { return immortal<Tooltips>(); }

LRESULT send(UINT message, WPARAM wparam = 0, LPARAM lparam = 0) {
    const HWND control = mw_context().tooltip_wnd;
    return control ? SendMessageA(control, message, wparam, lparam) : 0;
}

void mw_tooltip_create() {
    const INITCOMMONCONTROLSEX classes{sizeof classes, ICC_TAB_CLASSES};
    InitCommonControlsEx(&classes);
    ShellContext& context = mw_context();
    context.tooltip_wnd =
        CreateWindowExA(WS_EX_TOPMOST, TOOLTIPS_CLASSA, nullptr, WS_POPUP | TTS_ALWAYSTIP, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, context.frame_wnd, nullptr, context.instance, nullptr);
}

void mw_tooltip_destroy() {
    if (const HWND control = std::exchange(mw_context().tooltip_wnd, nullptr)) DestroyWindow(control);
    state().tools.clear();
}

// The owner is the window that is asked for the text.
void send_tool(UINT message, HWND owner, HWND tool, UINT flags = 0) {
    TTTOOLINFOA info{.cbSize = TTTOOLINFOA_V2_SIZE,
                     .uFlags = TTF_IDISHWND | flags,
                     .hwnd = owner,
                     .uId = reinterpret_cast<UINT_PTR>(tool),
                     .lpszText = LPSTR_TEXTCALLBACKA};
    send(message, 0, reinterpret_cast<LPARAM>(&info));
}

void remove_tools(HWND owner) {
    const auto entry = state().tools.extract(owner);
    if (!entry) return;
    for (const HWND tool : entry.mapped()) send_tool(TTM_DELTOOLA, owner, tool);
}

// Screen windows go without notice.
void remove_dead_tools() {
    std::vector<HWND> dead;
    for (const auto& entry : state().tools) {
        if (!IsWindow(entry.first)) dead.push_back(entry.first);
    }
    for (const HWND owner : dead) remove_tools(owner);
}

// Whether the window's own procedure hands its mouse messages to mw_tooltip_relay_mouse. The others are watched by
// the control itself, which puts a procedure of its own in front of theirs. Ours are never watched so: when the
// control takes its procedure away, it puts back the one it found, and would cut out any put in front after it.
bool relays_mouse(const mw_window_rec& record, HWND tool) {
    if (record.widget) return record.widget->type != GraphType::chart;
    const mw_window_rec* own = mw_window_identify(tool);
    return own && (own->is_screen() || own->label || own->field);
}

BOOL CALLBACK collect_window(HWND window, LPARAM windows) try {
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}
KOV_BOUNDARY(0)

void add_if_present(mw_window_rec* record) {
    if (record) mw_tooltip_add_window(*record);
}

void add_field(const field_rec& field) {
    px_array_rec* array = px_array_of(field);
    if (!array) return;
    if (array->is_grid_column()) return add_if_present(wc_graph_of(px_grid_rec_of_member(*array)));
    for (const px_field_rec& element : array->windows()) add_if_present(wc_control_of(&element));
}

void mw_tooltip_add_object(object_rec& object) {
    if (!object.owner || px_screen_is_hidden(*object.owner)) return;
    if (const field_rec* field = object_cast<field_rec>(&object)) return add_field(*field);
    if (object.kind == ObjectKind::screen) remove_dead_tools();
    add_if_present(mw_window_identify(mw_object_window(object)));
}

TooltipTarget target_in_field(const wc_control_rec& control, POINT point) {
    TooltipTarget target{&control.field->field(), fld_occurrence_of_element(control.element())};
    const std::optional<int> top = control.top_occurrence();
    const int row_height = top ? control.row_height() : 0;
    if (row_height <= 0) return target;
    const int row = point.y / row_height;
    target.occurrence = *top + row + 1;
    target.area = {0, row * row_height, client_rect(control.window).right, (row + 1) * row_height};
    return target;
}

TooltipTarget target_under_pointer(const mw_window_rec& record, HWND tool) {
    POINT point{};
    GetCursorPos(&point);
    ScreenToClient(tool, &point);
    if (record.widget) return static_cast<const wc_graph_node&>(record).tooltip_target(tool, point);
    if (record.field) return target_in_field(static_cast<const wc_control_rec&>(record), point);
    return {record.object()};
}

std::string text_for(HWND owner, HWND tool) {
    const mw_window_rec* record = mw_window_identify(owner);
    if (!record || !record->object() || px_screen_is_hidden(*record->form->screen)) return {};
    if (!IsWindowVisible(tool) || option(TOOLTIP_DISPLAY) == 0) return {};
    const TooltipTarget target = target_under_pointer(*record, tool);
    if (!target.object || tab_widget_hidden(*target.object)) return {};
    state().area_window = tool;
    state().area = target.area.value_or(client_rect(tool));
    return replace_all(fld_translate_chars(obj_tooltip_text(*target.object, target.occurrence)), "%N", "\r\n");
}

// The control only breaks lines when it has a width to keep to.
void limit_width(std::string_view text) {
    const std::vector<std::string_view> lines = split_lines(text);
    const auto font = reinterpret_cast<HFONT>(send(WM_GETFONT));
    LPARAM widest = 0;
    for (const std::string_view line : lines)
        widest = std::max<LPARAM>(widest, mw_text_extent(mw_context().display_ic, line, {font}).cx);
    send(TTM_SETMAXTIPWIDTH, 0, lines.size() > 1 ? widest : no_width_limit);
}

int mw_tooltip_get_style(int& style) {
    const HWND control = mw_context().tooltip_wnd;
    if (control) style = LOWORD(GetWindowStyle(control));
    return control != nullptr;
}

int mw_tooltip_set_style(int style) {
    if (const HWND control = mw_context().tooltip_wnd)
        SetWindowLongA(control, GWL_STYLE, MAKELONG(style, HIWORD(GetWindowStyle(control))));
    mw_tooltip_settings.style = LOWORD(style);
    mw_hooks.toolbars_tooltips_changed();
    return TRUE;
}

int mw_tooltip_delay(int setting, TooltipDelay& delay) {
    const bool initial = delay.property == PR_TOOLTIP_INITIAL_DELAY;
    const WPARAM which = initial ? TTDT_INITIAL : TTDT_AUTOPOP;
    if (!setting) {
        delay.milliseconds = static_cast<int>(send(TTM_GETDELAYTIME, which));
        return px_ok;
    }
    if (delay.milliseconds == 0 || delay.milliseconds < system_delay) return PR_E_VALUE;
    send(TTM_SETDELAYTIME, which, std::min<int>(delay.milliseconds, SHRT_MAX));
    (initial ? mw_tooltip_settings.initial_delay : mw_tooltip_settings.autopop_delay) = delay.milliseconds;
    mw_hooks.toolbars_tooltips_changed();
    return px_ok;
}

}  // namespace

void mw_tooltip_add_window(mw_window_rec& record) {
    if (!record.window || !mw_context().tooltip_wnd) return;
    const auto [entry, is_new] = state().tools.try_emplace(record.window, 1, record.window);
    if (!is_new) return;
    if (!record.is_screen()) EnumChildWindows(record.window, collect_window, reinterpret_cast<LPARAM>(&entry->second));
    for (const HWND tool : entry->second)
        send_tool(TTM_ADDTOOLA, record.window, tool, relays_mouse(record, tool) ? 0 : TTF_SUBCLASS);
}

void mw_tooltip_remove_window(mw_window_rec& record) { remove_tools(record.window); }

void mw_tooltip_relay_mouse(const WindowMessage& event) {
    const UINT message = event.message;
    if (message < WM_MOUSEMOVE || message > WM_MBUTTONUP || message == WM_LBUTTONDBLCLK || message == WM_RBUTTONDBLCLK)
        return;
    const POINT point{GET_X_LPARAM(event.lparam), GET_Y_LPARAM(event.lparam)};
    MSG relayed{event.window, message, event.wparam, event.lparam};
    if (message == WM_MOUSEMOVE && state().area_window == event.window && !PtInRect(&state().area, point)) {
        // To the control this is leaving one tool for another, so it asks again.
        state().area_window = nullptr;
        send(TTM_POP);
        relayed.hwnd = mw_context().frame_wnd;
    }
    send(TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}

bool mw_tooltip_get_text(const WindowMessage& event) {
    auto* header = reinterpret_cast<NMHDR*>(event.lparam);
    if (header->code != TTN_GETDISPINFOA && header->code != TTN_GETDISPINFOW) return false;
    if (header->hwndFrom != mw_context().tooltip_wnd) return false;
    Tooltips& tips = state();
    tips.text = text_for(event.window, reinterpret_cast<HWND>(header->idFrom));
    limit_width(tips.text);
    if (header->code == TTN_GETDISPINFOA) {
        reinterpret_cast<NMTTDISPINFOA*>(header)->lpszText = tips.text.data();
    } else {
        tips.wide_text = mw_multibyte_to_wide(mw_text_code_page(), tips.text);
        reinterpret_cast<NMTTDISPINFOW*>(header)->lpszText = tips.wide_text.data();
    }
    return true;
}

void wc_install_tooltips() {
    mw_at_stage(ShellStage::frame_created, mw_tooltip_create);
    mw_at_stage(ShellStage::closing, mw_tooltip_destroy);
    HandlerTable& table = mw_handlers();
    table.on<mw_tooltip_get_style>(PX_OP_TOOLTIP_OPTION);
    table.on<mw_tooltip_set_style>(PX_OP_TOOLTIP_STYLE);
    table.on<mw_tooltip_delay>(PX_OP_TOOLTIP_DELAY);
    table.on<mw_tooltip_add_object>(PX_OP_TOOLTIP_ADD);
    mw_hooks.screen_tooltip_text = mw_tooltip_get_text;
    mw_hooks.screen_tooltip_relay = mw_tooltip_relay_mouse;
    mw_hooks.screen_tooltip_add = [](mw_window_rec& record) {
        remove_dead_tools();
        mw_tooltip_add_window(record);
    };
    wc_hooks.tooltip_add = mw_tooltip_add_window;
    wc_hooks.tooltip_remove = mw_tooltip_remove_window;
    wc_hooks.tooltip_get_text = mw_tooltip_get_text;
    wc_hooks.tooltip_relay = [](mw_window_rec&, const WindowMessage& event) { mw_tooltip_relay_mouse(event); };
}

}  // namespace kov
