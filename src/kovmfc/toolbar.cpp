#include "kovmfc/toolbar.h"

#include <windowsx.h>

#include <algorithm>
#include <utility>

#include <kov/menus.h>

#include "kovmfc/library.h"
#include "mswin/gdi/draw_at_once.h"
#include "mswin/gdi/handles.h"
#include "runtime/scope_guard.h"

namespace kov::mfc {
namespace {

constexpr int toolbar_id = 0xE800;
constexpr int separator_width = 8;
constexpr int button_padding = 7;
constexpr int border = 3;
constexpr int raised_button_top = 2;  // the control leaves this much above buttons that are not flat

// The gripper is two ridges across the start of the bar.
constexpr int ridge_starts[] = {3, 7};
constexpr int ridge_width = 3;
constexpr int ridge_margin = 4;
constexpr int gripper_room = 12;

BYTE state_of(const SMPxMwToolInfo& tool) {
    return static_cast<BYTE>((tool.active ? TBSTATE_ENABLED : 0) | (tool.checked ? TBSTATE_CHECKED : 0));
}

int system_font_ascent() {
    TEXTMETRICA metrics{};
    GetTextMetricsA(WindowDc(nullptr), &metrics);
    return metrics.tmAscent;
}

}  // namespace

bool is_tooltip_notification(const NMHDR& header) {
    return header.code == TTN_GETDISPINFOA || header.code == TTN_GETDISPINFOW || header.code == TTN_SHOW ||
           header.code == TTN_POP;
}

SMPxMwToolBar::SMPxMwToolBar(toolbar_state_rec& library, std::string_view name)
    : ControlBar(library.frame, std::string(name.empty() ? "Toolbar" : name)),
      table_(library.table),
      placement_(library.placement(name)),
      flat_(library.may_move(name)),
      show_labels_(placement_->state.has(ToolbarState::labels)),
      pictures_(table_, flat_) {
    if (!flat_) placement_->allowed_sites = 0;
    ++table_.live_toolbars;
}

SMPxMwToolBar::~SMPxMwToolBar() {
    destroy_windows();  // before the image lists go
    --table_.live_toolbars;
}

void SMPxMwToolBar::create_window() {
    if (!frame().window()) return;
    const DWORD style = WS_CHILD | WS_CLIPSIBLINGS | CCS_NORESIZE | CCS_NOPARENTALIGN | CCS_NODIVIDER |
                        TBSTYLE_TOOLTIPS | (flat_ ? TBSTYLE_FLAT : 0);
    attach(CreateWindowExA(0, TOOLBARCLASSNAMEA, title().c_str(), style, 0, 0, 0, 0, frame().window(),
                           child_id(toolbar_id), table_.context->instance, nullptr));
    send(TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON));
    apply_tooltip_settings();
}

void SMPxMwToolBar::apply_tooltip_settings() const {
    HWND tooltip = handle() ? reinterpret_cast<HWND>(send(TB_GETTOOLTIPS)) : nullptr;
    if (!tooltip) return;
    // A tooltip shows even while a floating toolbar is not the active window.
    const WORD style = table_.tooltip_style ? LOWORD(table_.tooltip_style) : LOWORD(GetWindowStyle(tooltip));
    SetWindowLongA(tooltip, GWL_STYLE, MAKELONG(style | TTS_ALWAYSTIP, HIWORD(GetWindowStyle(tooltip))));
    for (const auto& [kind, delay] :
         {std::pair{TTDT_INITIAL, table_.tooltip_initial_delay}, {TTDT_AUTOPOP, table_.tooltip_autopop_delay}}) {
        if (delay != 0) SendMessageA(tooltip, TTM_SETDELAYTIME, static_cast<WPARAM>(kind), LOWORD(delay));
    }
}

void SMPxMwToolBar::write_placement() {
    toolbar_rec& record = *placement_;
    if (record.changed) return;
    const int parent_id = GetWindowStyle(GetParent(handle())) & WS_CHILD ? GetDlgCtrlID(GetParent(handle())) : 0;
    const int site = parent_id == 0 ? PV_TOOLBAR_TOP : site_of_dock_bar(parent_id);
    record.site = site ? site : -1;
    record.dock_target.clear();
    record.state = {};
    record.state.set(ToolbarState::labels, show_labels_);
    record.state.set(ToolbarState::hidden, !is_shown());
    if (!is_shown()) return;
    const RECT origin = window_rect(frame().window());
    record.rect =
        is_floating() ? window_rect(floating_window()) : offset(window_rect(handle()), -origin.left, -origin.top);
}

void SMPxMwToolBar::add_tool(SMPxMwToolInfo& tool, std::size_t position) {
    if (!handle()) create_window();
    tool.toolbar = this;
    tools_.insert(tools_.begin() + static_cast<std::ptrdiff_t>(std::min(position, tools_.size())), &tool);
    placement_->changed = true;
    discard_buttons();
}

void SMPxMwToolBar::remove_tool(const SMPxMwToolInfo& tool) {
    std::erase(tools_, &tool);
    discard_buttons();
}

void SMPxMwToolBar::show_state(const SMPxMwToolInfo& tool) const {
    if (!built_for_room_ || tool.is_separator) return;
    const auto index = static_cast<WPARAM>(std::ranges::find(tools_, &tool) - tools_.begin());
    TBBUTTONINFOA button{.cbSize = sizeof button, .dwMask = TBIF_STATE | TBIF_BYINDEX};
    send(TB_GETBUTTONINFOA, index, &button);
    button.fsState = static_cast<BYTE>((button.fsState & TBSTATE_WRAP) | state_of(tool));
    send(TB_SETBUTTONINFOA, index, &button);
}

void SMPxMwToolBar::show_labels(bool on) {
    if (std::exchange(show_labels_, on) != on) discard_buttons();
}

void SMPxMwToolBar::discard_buttons() {
    built_for_room_.reset();
    if (is_shown()) frame().request_layout();
}

bool SMPxMwToolBar::has_labels() const {
    return show_labels_ && std::ranges::any_of(tools_, [](const SMPxMwToolInfo* tool) { return !tool->label.empty(); });
}

void SMPxMwToolBar::size_buttons() const {
    SIZE size{pictures_.cell().cx + button_padding, pictures_.cell().cy + button_padding - (flat_ ? 0 : 1)};
    if (has_labels()) size = {std::max<LONG>(size.cx, LOWORD(send(TB_GETBUTTONSIZE))), size.cy + system_font_ascent()};
    send(TB_SETBUTTONSIZE, 0, MAKELPARAM(size.cx, size.cy));
}

// A row ends with whatever precedes the first button that does not fit; a separator there lies between the rows.
void SMPxMwToolBar::wrap_rows(std::vector<TBBUTTON>& buttons, int room) const {
    const int button_width = LOWORD(send(TB_GETBUTTONSIZE));
    int x = 0;
    for (std::size_t index = 0; index < buttons.size(); ++index) {
        const bool is_separator = buttons[index].fsStyle == BTNS_SEP;
        if (!is_separator && x > 0 && x + button_width > room) {
            buttons[index - 1].fsState |= TBSTATE_WRAP;
            x = 0;
        }
        x += is_separator ? separator_width : button_width;
    }
}

void SMPxMwToolBar::fill_buttons(int room) {
    std::vector<TBBUTTON> buttons;
    int cell = 0;
    const bool labelled = has_labels();
    for (const SMPxMwToolInfo* tool : tools_) {
        if (tool->is_separator) {
            buttons.push_back({.iBitmap = separator_width, .fsStyle = BTNS_SEP, .iString = -1});
            continue;
        }
        const char* label = tool->label.empty() ? " " : tool->label.c_str();
        buttons.push_back({.iBitmap = pictures_.empty() ? I_IMAGENONE : cell++,
                           .idCommand = tool->command,
                           .fsState = state_of(*tool),
                           .iString = labelled ? reinterpret_cast<INT_PTR>(label) : -1});
    }
    const auto replace_all = [&] {
        while (send(TB_DELETEBUTTON, 0)) {
        }
        send(TB_ADDBUTTONSA, buttons.size(), buttons.data());
        size_buttons();
    };
    replace_all();  // Only now is the width of a button known.
    wrap_rows(buttons, room);
    replace_all();
    built_for_room_ = room;
    InvalidateRect(handle(), nullptr, TRUE);
}

SIZE SMPxMwToolBar::buttons_extent() const {
    const LRESULT button = send(TB_GETBUTTONSIZE);
    SIZE extent{LOWORD(button), HIWORD(button)};
    for (std::size_t index = 0; index < tools_.size(); ++index) {
        RECT rect{};
        if (tools_[index]->is_separator || !send(TB_GETITEMRECT, index, &rect)) continue;
        extent = {std::max(extent.cx, rect.right), std::max(extent.cy, rect.bottom)};
    }
    return extent;
}

RECT SMPxMwToolBar::borders() const {
    RECT widths{border, flat_ ? border : border - raised_button_top, border, border};
    if (may_float() && docked_side()) (is_vertical() ? widths.top : widths.left) = gripper_room;
    return widths;
}

SIZE SMPxMwToolBar::fit() {
    const RECT widths = borders();
    const int sides = widths.left + widths.right;
    const int room = is_vertical() ? 0 : is_floating() ? floating_room() - sides : MAXSHORT;
    if (!built_for_room_) pictures_.load(handle(), tools_);
    if (built_for_room_ != room) fill_buttons(room);
    const SIZE extent = buttons_extent();
    return {extent.cx + sides, extent.cy + widths.top + widths.bottom};
}

void SMPxMwToolBar::paint_borders() const {
    const RECT outer = window_rect(handle());
    const RECT widths = borders();
    RECT whole = offset(outer, -outer.left, -outer.top);
    HDC dc = GetWindowDC(handle());
    const ScopeExit release([&] { ReleaseDC(handle(), dc); });
    ExcludeClipRect(dc, widths.left, widths.top, whole.right - widths.right, whole.bottom - widths.bottom);
    draw_at_once(dc, whole, [&](HDC sheet) {
        FillRect(sheet, &whole, GetSysColorBrush(COLOR_BTNFACE));
        if (!is_floating()) DrawEdge(sheet, &whole, EDGE_ETCHED, may_float() ? BF_RECT : BF_BOTTOM);
        if (!may_float() || !docked_side()) return;
        for (const int start : ridge_starts) {
            RECT ridge = is_vertical() ? RECT{ridge_margin, start, whole.right - ridge_margin, start + ridge_width}
                                       : RECT{start, ridge_margin, start + ridge_width, whole.bottom - ridge_margin};
            DrawEdge(sheet, &ridge, BDR_RAISEDINNER, BF_RECT);
        }
    });
}

void SMPxMwToolBar::paint_buttons() const {
    const Painting painting(handle());
    draw_at_once(painting, client_rect(handle()), [&](HDC sheet) { print_buttons(sheet); });
}

void SMPxMwToolBar::print_buttons(HDC dc) const {
    const RECT area = client_rect(handle());
    FillRect(dc, &area, GetSysColorBrush(COLOR_BTNFACE));
    pass_on({WM_PRINTCLIENT, reinterpret_cast<WPARAM>(dc), PRF_CLIENT});
}

void SMPxMwToolBar::follow_menu() {
    HMENU menu = GetMenu(frame().window());
    if (!menu) return;
    for (SMPxMwToolInfo* tool : tools_) {
        if (tool->command < MT_EDIT_CUT || tool->command > MT_EDIT_CLEAR) continue;
        const bool active = GetMenuState(menu, static_cast<UINT>(tool->command), MF_BYCOMMAND) == 0;
        if (std::exchange(tool->active, active) != active) show_state(*tool);
    }
}

bool SMPxMwToolBar::is_handle(POINT point) const {
    const LRESULT index = send(TB_HITTEST, 0, &point);
    return index < 0 || index >= std::ssize(tools_) || tools_[static_cast<std::size_t>(index)]->is_separator;
}

// The host's answer must not reach the tooltip, which would take it to mean that it has been placed.
Answer SMPxMwToolBar::on_notification(const Message& message) const {
    const NMHDR& header = *reinterpret_cast<const NMHDR*>(message.lparam);
    if (!is_tooltip_notification(header)) return std::nullopt;
    SendMessageA(frame().window(), WM_NOTIFY, header.idFrom, message.lparam);
    return 0;
}

Answer SMPxMwToolBar::on_message(const Message& message) {
    switch (message.id) {
        case WM_NCCALCSIZE: {
            RECT& rect = *reinterpret_cast<RECT*>(message.lparam);
            const RECT widths = borders();
            rect = {rect.left + widths.left, rect.top + widths.top, rect.right - widths.right,
                    rect.bottom - widths.bottom};
            return 0;
        }
        case WM_NCPAINT: paint_borders(); return 0;
        // The background is drawn with the buttons, at once: erased first, the row would show blank.
        case WM_ERASEBKGND: return TRUE;
        case WM_PAINT: paint_buttons(); return 0;
        case WM_PRINTCLIENT: print_buttons(reinterpret_cast<HDC>(message.wparam)); return 0;
        case WM_MOUSEACTIVATE: {  // A click is never swallowed.
            const LRESULT usual = pass_on(message);
            return usual == MA_ACTIVATEANDEAT ? MA_ACTIVATE : usual == MA_NOACTIVATEANDEAT ? MA_NOACTIVATE : usual;
        }
        case WM_NOTIFY: return on_notification(message);
        case idle_update_message: follow_menu(); return 0;
        default: return ControlBar::on_message(message);
    }
}

}  // namespace kov::mfc
