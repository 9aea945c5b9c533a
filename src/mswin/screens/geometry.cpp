#include "mswin/screens/geometry.h"

#include <windowsx.h>

#include <algorithm>
#include <optional>

#include "mswin/context.h"
#include "mswin/monitors.h"
#include "mswin/screens/scrolling.h"
#include "px/forms/form.h"
#include "runtime/run_mode.h"

namespace kov {
namespace {

PixelPoint in_parent(HWND window, POINT on_display) {
    if (mw_is_mdi_child(window)) ScreenToClient(mw_context().client_wnd, &on_display);
    return {on_display.x, on_display.y};
}

bool is_in_normal_state(HWND window) { return !IsIconic(window) && !IsZoomed(window); }

template <typename Change>
void change_normal_rect(HWND window, Change change) {
    WINDOWPLACEMENT placement{.length = sizeof placement};
    if (!GetWindowPlacement(window, &placement)) return;
    change(placement.rcNormalPosition);
    if (!IsWindowVisible(window)) placement.showCmd = SW_HIDE;
    // Placing a maximised window may move it to a corner of the window system's choosing, where its caption shows
    // and its bottom edge is out of sight: it goes back where it was.
    const std::optional<PixelPoint> maximised =
        IsZoomed(window) ? std::optional(mw_window_corner(window)) : std::nullopt;
    SetWindowPlacement(window, &placement);
    if (maximised && mw_window_corner(window) != *maximised)
        SetWindowPos(window, nullptr, maximised->x, maximised->y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

PixelPoint first_place(const mw_screen_window_rec& record, PixelPoint corner) {
    const RECT outer = window_rect(record.window);
    if (!mw_is_mdi_child(record.window)) {
        if (!record.form->has(FormFlag::centre)) return corner;
        const POINT centred = centred_in(mw_monitor_rect(mw_context().frame_wnd), width_of(outer), height_of(outer));
        return {centred.x, centred.y};
    }
    if (!mw_context().has(ShellFlag::keep_in_mdi)) return corner;
    const RECT area = client_rect(mw_context().client_wnd);
    return {std::max(std::min(corner.x, width_of(area) - width_of(outer)), 0),
            std::max(std::min(corner.y, height_of(area) - height_of(outer)), 0)};
}

void snap_pointer_to_button(const mw_screen_window_rec& record) {
    BOOL snap = FALSE;
    if (!SystemParametersInfoA(SPI_GETSNAPTODEFBUTTON, 0, &snap, 0) || !snap) return;
    const element_rec* element = record.form->screen == current_screen ? current_screen->current_element : nullptr;
    if (!element || element->field->widget_kind != WidgetKind::push_button) return;
    HWND button = mw_object_window(*element->field, element->index());
    if (!button) return;

    const POINT centre = centred_in(window_rect(button), 0, 0);
    const RECT outer = window_rect(record.window);
    if (PtInRect(&outer, centre)) SetCursorPos(centre.x, centre.y);
}

PixelSize outer_size_for(const mw_screen_window_rec& record, PixelSize client_size, bool with_bars) {
    RECT borders{};
    AdjustWindowRectEx(&borders, GetWindowStyle(record.window), FALSE, GetWindowExStyle(record.window));
    const PixelSize frame{width_of(borders), height_of(borders)};
    const PixelSize limit = mw_form_area(true).size;

    PixelSize outer;
    for (const Axis axis : both_axes) outer[axis] = std::min(client_size[axis] + frame[axis], limit[axis]);
    if (with_bars || px_form_is_stacked(*record.form)) return outer;

    const PixelSize without_bars = outer;
    for (const Axis axis : both_axes) {
        if (record.content_size[axis] <= without_bars[axis] - frame[axis]) continue;
        outer[across(axis)] = std::min(outer[across(axis)] + scroll_bar_room(axis), limit[across(axis)]);
    }
    return outer;
}

}  // namespace

PixelPoint mw_window_corner(HWND window) {
    const RECT outer = window_rect(window);
    return in_parent(window, {outer.left, outer.top});
}

PixelPoint mw_form_outer_corner(const mw_screen_window_rec& record) {
    const RECT outer = window_rect(record.outer_window);
    return in_parent(record.window, {outer.left, outer.top});
}

PixelPoint mw_form_client_origin(const mw_screen_window_rec& record) {
    POINT origin{};
    ClientToScreen(record.window, &origin);
    return in_parent(record.window, origin);
}

PixelSize mw_form_client_size(HWND window) {
    const RECT area = client_rect(window);
    if (IsRectEmpty(&area)) return {};
    const DWORD style = GetWindowStyle(window);
    return {width_of(area) + (style & WS_VSCROLL ? GetSystemMetrics(SM_CXVSCROLL) : 0),
            height_of(area) + (style & WS_HSCROLL ? GetSystemMetrics(SM_CYHSCROLL) : 0)};
}

void mw_form_move(mw_screen_window_rec& record, PixelPoint corner) {
    if (record.form->has(FormFlag::in_pane)) return;
    const bool is_first = !record.has(ScreenWindowFlag::placed);
    record.flags.set(ScreenWindowFlag::placed);
    if (is_first) corner = first_place(record, corner);

    if (is_in_normal_state(record.window)) {
        SetWindowPos(record.window, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        snap_pointer_to_button(record);
    } else if (is_first) {
        change_normal_rect(record.window,
                           [&](RECT& rect) { OffsetRect(&rect, corner.x - rect.left, corner.y - rect.top); });
    }
}

void mw_form_resize(mw_screen_window_rec& record, PixelSize client_size, bool with_bars) {
    const bool is_first = !record.has(ScreenWindowFlag::sized);
    record.flags.set(ScreenWindowFlag::sized);
    // The splitter sizes its panes.
    if (record.form->has(FormFlag::in_pane)) return mw_form_scrollbars_reset(record);

    const PixelSize outer = outer_size_for(record, client_size, with_bars);
    if (is_in_normal_state(record.window)) {
        SetWindowPos(record.window, nullptr, 0, 0, outer.width, outer.height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    } else if (is_first) {
        change_normal_rect(record.window, [&](RECT& rect) {
            rect.right = rect.left + outer.width;
            rect.bottom = rect.top + outer.height;
        });
    }
}

PixelRect mw_form_area(bool of_display) {
    if (!of_display && rt_busy_flags.empty()) return {{}, {-1, -1}};
    const RECT area = of_display ? mw_monitor_rect(mw_context().frame_wnd) : client_rect(mw_context().client_wnd);
    return {{area.left, area.top}, {width_of(area), height_of(area)}};
}

}  // namespace kov
