#include "mswin/screens/scrolling.h"

#include <algorithm>

#include "mswin/context.h"
#include "mswin/monitors.h"
#include "mswin/screens/geometry.h"
#include "px/forms/form.h"

namespace kov {
namespace {

int bar_of(Axis axis) { return axis == Axis::horizontal ? SB_HORZ : SB_VERT; }

int client_extent(HWND window, Axis axis) {
    const RECT area = client_rect(window);
    return axis == Axis::horizontal ? width_of(area) : height_of(area);
}

// How far the contents reach past what the window shows of them, and what it shows, along each axis. A window
// scrolled along an axis keeps room to scroll back.
struct Overflow {
    PixelSize excess;
    PixelSize visible;
};

Overflow overflow_of(HWND window, PixelSize contents, PixelPoint scroll) {
    const PixelSize whole = mw_form_client_size(window);
    PixelSize visible = whole;
    const auto excess = [&](Axis axis) { return std::max({contents[axis] - visible[axis], scroll[axis], 0}); };
    // Either bar can call for the other.
    for (const Axis axis : {Axis::horizontal, Axis::vertical, Axis::horizontal}) {
        if (excess(axis) > 0) visible[across(axis)] = whole[across(axis)] - scroll_bar_room(axis);
    }
    return {{excess(Axis::horizontal), excess(Axis::vertical)}, visible};
}

// Without `force`, a bar that would appear although nothing is scrolled is left as it is. An icon gets no bars, though
// it has no room for its contents: they are set as it is restored.
void mw_form_scrollbars_set(mw_screen_window_rec& record, PixelSize contents, bool force) {
    if (IsIconic(record.window)) return;
    const auto [excess, visible] = overflow_of(record.window, contents, record.scroll);
    for (const Axis axis : both_axes) {
        SCROLLINFO bar{.cbSize = sizeof bar, .fMask = SIF_RANGE | SIF_PAGE | SIF_POS};
        if (excess[axis] > 0) {
            if (!force && record.scroll[axis] == 0) continue;
            bar.nMax = excess[axis] + visible[axis] - 1;
            bar.nPage = static_cast<UINT>(std::max(visible[axis], 0));
            bar.nPos = record.scroll[axis];
        }
        SetScrollInfo(record.window, bar_of(axis), &bar, TRUE);
    }
}

int requested_position(const mw_screen_window_rec& record, Axis axis, int request, const SCROLLINFO& bar) {
    switch (request) {
        case SB_LINEUP: return bar.nPos - record.form->cell[axis];
        case SB_LINEDOWN: return bar.nPos + record.form->cell[axis];
        case SB_PAGEUP: return bar.nPos - client_extent(record.window, axis);
        case SB_PAGEDOWN: return bar.nPos + client_extent(record.window, axis);
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: return bar.nTrackPos;
        default: return bar.nPos;
    }
}

// A window that the user made large enough to show all its contents along an axis no longer scrolls along it: it
// shows them from their start, and its bar goes, as for a window that never needed one. Else the part scrolled off
// would stay out of reach above or left of its contents, with nothing to show beyond them.
void scroll_home_where_all_shows(mw_screen_window_rec& record, PixelSize contents) {
    const auto [excess, visible] = overflow_of(record.window, contents, {});
    PixelPoint position = record.scroll;
    for (const Axis axis : both_axes) {
        if (position[axis] == 0 || excess[axis] > 0) continue;
        position[axis] = 0;
        px_form_scrolled(*record.form, axis, 0, visible[axis]);
    }
    if (position != record.scroll) mw_form_scroll_to(record, position);
}

}  // namespace

int scroll_bar_room(Axis axis) { return GetSystemMetrics(axis == Axis::horizontal ? SM_CYHSCROLL : SM_CXVSCROLL) - 1; }

void mw_form_scrollbars_reset(mw_screen_window_rec& record) {
    if (px_form_is_stacked(*record.form)) return;
    const ShellFlagScope sizing(ShellFlag::interface_sizing);
    const ShellFlagScope handling(ShellFlag::handling_size);
    mw_form_scrollbars_set(record, record.content_size, !record.form->has(FormFlag::in_pane));
}

void mw_form_scrollbars_sync(mw_screen_window_rec& record) {
    const ShellContext& context = mw_context();
    px_form_rec& form = *record.form;
    if (!form.screen || IsIconic(record.window) || context.has(ShellFlag::handling_size)) return;
    if (context.has(ShellFlag::destroying) && !IsWindowVisible(record.window)) return;
    const ShellFlagScope handling(ShellFlag::handling_size);

    // A screen with a resize function fits itself to its window.
    const bool by_user = !context.has(ShellFlag::interface_sizing);
    const bool force = px_screen_is_hidden(*form.screen) || !form.screen->items.has(ItemCode::resize_function);
    const PixelSize contents =
        force && by_user ? px_form_content_extent(form).value_or(record.content_size) : record.content_size;
    if (by_user && !px_form_is_stacked(form)) scroll_home_where_all_shows(record, contents);
    if (!px_form_is_stacked(form)) mw_form_scrollbars_set(record, contents, force);

    const PixelSize client_size = mw_form_client_size(record.window);
    if (!by_user || client_size == PixelSize{}) return;
    if (!record.has(ScreenWindowFlag::keep_content_size)) px_form_resized(form);
    record.content_size = {std::max(client_size.width, force ? contents.width : 0),
                           std::max(client_size.height, force ? contents.height : 0)};
}

void mw_form_scroll(mw_screen_window_rec& record, Axis axis, int request) {
    if (!record.form->screen) return;
    if (request == SB_ENDSCROLL) {
        const ShellFlagScope handling(ShellFlag::handling_size);
        return mw_form_scrollbars_set(record, record.content_size, false);
    }

    SCROLLINFO bar{.cbSize = sizeof bar, .fMask = SIF_ALL};
    if (!GetScrollInfo(record.window, bar_of(axis), &bar)) return;
    const int limit = std::max(bar.nMax - static_cast<int>(bar.nPage) + 1, 0);
    PixelPoint position = record.scroll;
    position[axis] = std::clamp(requested_position(record, axis, request, bar), 0, limit);
    if (position == record.scroll) return;

    px_form_scrolled(*record.form, axis, position[axis], client_extent(record.window, axis));
    mw_form_scroll_to(record, position);
}

void mw_form_scroll_to(mw_screen_window_rec& record, PixelPoint position) {
    const PixelPoint old = std::exchange(record.scroll, position);
    ScrollWindow(record.window, old.x - position.x, old.y - position.y, nullptr, nullptr);
    for (const Axis axis : both_axes) {
        if (old[axis] != position[axis]) SetScrollPos(record.window, bar_of(axis), position[axis], TRUE);
    }
}

}  // namespace kov
