// Showing and activating screen windows, and which of them take input.
#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <ranges>
#include <utility>
#include <vector>

#include "mswin/context.h"
#include "mswin/menus/native_menus.h"
#include "mswin/monitors.h"
#include "mswin/screens/geometry.h"
#include "mswin/screens/painting.h"
#include "mswin/screens/screen_window.h"
#include "mswin/screens/scrolling.h"
#include "mswin/shell/display_cover.h"
#include "mswin/shell/frame_drawing.h"
#include "mswin/shell/mdi_client.h"
#include "px/fields/caret.h"
#include "px/forms/form.h"
#include "px/forms/sync.h"
#include "px/input/queue.h"
#include "px/opcodes.h"
#include "runtime/boundary.h"
#include "runtime/scope_guard.h"

namespace kov {
namespace {

constexpr UINT order_only = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE;

// The cover over the frame's change of size until the frame shows in its new size.
HWND frame_cover = nullptr;

BOOL CALLBACK collect_window(HWND window, LPARAM windows) try {
    reinterpret_cast<std::vector<HWND>*>(windows)->push_back(window);
    return TRUE;
}
KOV_QUIET_BOUNDARY(FALSE)

// The program's own top-level windows, asked for in one request to the window system. Short of memory, here and below,
// those listed until then.
std::vector<HWND> this_threads_windows() {
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), collect_window, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// Every top-level window, from the one in front, in one request too.
std::vector<HWND> windows_in_order() {
    std::vector<HWND> windows;
    EnumWindows(collect_window, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

// The window that Windows activates and orders for this one, which may lie in a splitter's pane.
HWND outermost_window(HWND window) {
    while (GetWindowLongPtrA(window, GWL_STYLE) & WS_CHILD && GetParent(window) != mw_context().client_wnd) {
        window = GetParent(window);
    }
    return window;
}

HWND active_mdi_child() { return reinterpret_cast<HWND>(SendMessageA(mw_context().client_wnd, WM_MDIGETACTIVE, 0, 0)); }

// A dialog blocks the screens below it, but for windows that stand on their own outside the frame. A pane is blocked
// with the window around it.
void enable_unblocked_windows() {
    bool blocked = false;
    for (const screen_rec* screen = stack_top; screen; screen = screen->below) {
        const px_form_rec* form = px_form_of_object(screen);
        const mw_screen_window_rec* record = mw_screen_window(form);
        if (!record || !record->window) continue;
        const bool is_dialog = px_form_is_stacked(*form);
        const bool can_be_blocked = !form->has(FormFlag::in_pane) && (is_dialog || px_form_can_resize(*form));
        EnableWindow(record->window, !(blocked && can_be_blocked));
        blocked = blocked || is_dialog;
    }
}

// A pane's screen shares the window of the split screen around it, which stays uppermost with it.
void order_siblings_behind(const screen_rec& screen, HWND window) {
    const HWND selected = window;
    for (const screen_rec* upper = &screen; upper->has(ScreenFlag::sibling) && upper->below; upper = upper->below) {
        HWND lower = mw_object_window(*upper->below);
        if (!lower || GetParent(lower) != mw_context().client_wnd || lower == window || lower == selected ||
            IsIconic(lower))
            continue;
        if (GetWindow(window, GW_HWNDNEXT) != lower) SetWindowPos(lower, window, 0, 0, 0, 0, order_only);
        window = lower;
    }
}

// Whether the client will maximise this child as it takes the input: it is on show, but not maximised, while the
// others are. (While the client is held, its windows count as hidden: their own style tells.)
bool takes_maximised_place(HWND window) {
    const bool shows = (GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE) && !IsIconic(window);
    return shows && !IsZoomed(window) && mw_mdi_children_maximised();
}

void activate_mdi_child(mw_screen_window_rec& record, HWND window) {
    ShellContext& context = mw_context();
    // Activated again as the program comes to the front, the child that had the input keeps it as it was.
    const bool had_input = std::exchange(context.child_at_front, nullptr) == window;
    EnableWindow(context.frame_wnd, TRUE);
    if (active_mdi_child() != window) {
        // The client maximises a child on show that takes the input over the maximised one, and restores that one
        // first, which would show restored, and this one laid out for its old size, until both have painted again: the
        // client keeps the picture it had until this one comes into view whole.
        if (takes_maximised_place(window)) mw_mdi_client_hold(window);
        SendMessageA(context.client_wnd, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(window), 0);
    }
    if (GetTopWindow(context.client_wnd) != window) SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, order_only);

    // A minimised window is shown as its screen takes the input, unless it starts minimised or the user had minimised
    // it when it was hidden: it came back so, and stays so. Minimised while it had the input, it stays so as well.
    px_form_rec& form = *record.form;
    if (IsIconic(window) && !had_input && !px_form_style_flags(form).has(FormStyle::start_minimized) &&
        !form.has(FormFlag::iconic)) {
        ShowWindow(window, SW_RESTORE);
    }
    if (form.screen) order_siblings_behind(*form.screen, window);
    if (GetActiveWindow() != context.frame_wnd) SetActiveWindow(context.frame_wnd);
    mw_frame_title_refresh();
}

void activate_top_level(HWND window) {
    const mw_screen_window_rec* outermost = mw_screen_window(window);
    EnableWindow(window, TRUE);
    if (GetActiveWindow() != window) SetActiveWindow(window);
    EnableWindow(mw_context().frame_wnd, !outermost || !px_form_is_stacked(*outermost->form));
}

// Nothing for a window that is as it should be. A window that starts maximised is maximised again when it comes back
// from being hidden, unless the user had left every window unmaximised: it comes back as it was then.
std::optional<int> show_command(const mw_screen_window_rec& record, HWND window) {
    const px_form_rec& form = *record.form;
    const Flags<FormStyle> style = px_form_style_flags(form);
    if (style.has(FormStyle::start_minimized) || form.has(FormFlag::iconic)) return SW_SHOWMINIMIZED;
    const bool left_restored = record.has(ScreenWindowFlag::left_restored) && !form.has(FormFlag::held_hidden);
    if (style.has(FormStyle::start_maximized) && !left_restored) return SW_SHOWMAXIMIZED;
    if (IsZoomed(window)) return style.has(FormStyle::no_maximize) ? SW_RESTORE : SW_SHOWNA;
    if (IsWindowVisible(window)) return std::nullopt;
    return SW_SHOWNOACTIVATE;
}

// Whether another icon than the window's own stands at that place among its siblings.
bool icon_stands_at(HWND window, PixelPoint place) {
    for (HWND sibling = GetWindow(window, GW_HWNDFIRST); sibling; sibling = GetWindow(sibling, GW_HWNDNEXT)) {
        if (sibling != window && IsIconic(sibling) && IsWindowVisible(sibling) && mw_window_corner(sibling) == place)
            return true;
    }
    return false;
}

// The child that takes the input in place of one hidden as the active child: the uppermost other that shows and may
// take it. While the client is held, its windows count as hidden: their own style tells.
HWND child_taking_input(HWND hidden) {
    for (HWND child = GetTopWindow(mw_context().client_wnd); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const bool shows = (GetWindowLongPtrA(child, GWL_STYLE) & WS_VISIBLE) && !IsIconic(child);
        if (child != hidden && shows && IsWindowEnabled(child) && !GetWindow(child, GW_OWNER)) return child;
    }
    return nullptr;
}

// Hidden as the active child while maximised, a child would leave the one that takes the input in its place restored,
// shown laid out for its smaller size, until the client maximises it again as it is activated, and blank until it has
// painted. It takes the input and the maximised state at once instead, unless it may not be maximised, and the client
// keeps the picture it had until that one's screen is activated: then it comes into view drawn whole.
void hide_maximised_child(HWND window) {
    mw_mdi_client_hold(nullptr);
    ShowWindow(window, SW_HIDE);
    HWND next = child_taking_input(window);
    mw_screen_window_rec* record = next ? mw_screen_window(next) : nullptr;
    if (!record || px_form_style_flags(*record->form).has(FormStyle::no_maximize)) {
        mw_mdi_client_release();
        return;
    }
    HWND client = mw_context().client_wnd;
    if (active_mdi_child() != next) SendMessageA(client, WM_MDIACTIVATE, reinterpret_cast<WPARAM>(next), 0);
    if (!IsZoomed(next)) SendMessageA(client, WM_MDIMAXIMIZE, reinterpret_cast<WPARAM>(next), 0);
    mw_mdi_client_hold(next);
}

// Whether the maximised child stays as another takes the input: not one whose screen has closed, whose window is still
// to go. (The one that takes the input is maximised by the client only while the maximised one stays.)
bool maximised_child_stays() {
    const mw_screen_window_rec* maximised = mw_screen_window(active_mdi_child());
    return !maximised || maximised->form->screen;
}

// Maximised as it took the input, the window is laid out for its new size before it is drawn, not after; and so are
// the screens in its panes, which the new size has resized, their objects that follow their window too. Its scroll
// bars then follow its contents as laid out: set for those laid out for the old size, a window made smaller would
// show them until its lists that fit the window have shrunk.
void lay_out_for_new_size(mw_screen_window_rec& record) {
    std::vector<std::shared_ptr<px_form_rec>> forms{record.form->shared_from_this()};
    for (const screen_rec* screen = stack_top; screen; screen = screen->below) {
        px_form_rec* form = px_form_of_object(screen);
        const mw_screen_window_rec* pane = mw_screen_window(form);
        if (form != record.form && pane && pane->window && IsChild(record.window, pane->window) &&
            px_form_registry_has(*form, FormRequest::update))
            forms.push_back(form->shared_from_this());
    }
    for (const std::shared_ptr<px_form_rec>& form : forms) {
        if (!form->has({FormFlag::busy, FormFlag::updating})) px_sync_form(*form);
    }
    if (record.form->screen) mw_form_scrollbars_sync(record);
}

// Where the frame may show as it is maximised or restored: where it stands, its normal place, and the display it is
// on, which it fills maximised.
RECT place_of_size_change(HWND frame) {
    WINDOWPLACEMENT placement{.length = sizeof placement};
    RECT place = window_rect(frame);
    const RECT display = mw_monitor_rect(frame);
    UnionRect(&place, &place, &display);
    if (GetWindowPlacement(frame, &placement)) UnionRect(&place, &place, &placement.rcNormalPosition);
    const RECT desktop{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                       GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                       GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    IntersectRect(&place, &place, &desktop);
    return place;
}

// The child that the client was held for comes into view, drawn whole. (While the client is held it counts as hidden.)
// A maximised one comes with the frame's top; one that is not comes with the whole client, its frame, the others and
// the background around them, and the frame's top, which, left to the window system, would be drawn again in steps.
void show_held_child(mw_screen_window_rec& record) {
    lay_out_for_new_size(record);
    mw_form_begin_whole_paint(record);
    mw_mdi_client_release();
    // (A hidden one changes nothing that shows but the frame's top: the client comes back whole around it.)
    const bool shows_maximised = IsZoomed(record.window) && IsWindowVisible(record.window);
    if (shows_maximised || !mw_client_paint_whole()) {
        if (!shows_maximised) mw_frame_put_top();
        mw_form_paint_whole(record, WholePaint::with_frame_caption);
    }
    mw_frame_draw_bars();
    mw_form_end_whole_paint(record);
}

// The form whose window takes the input as this one is hidden: the current screen's, unless that is a dialog or a
// window of its own that is the one hidden, when the uppermost screen below it that shows takes it, as it will once
// this one has closed. Were the frame made active meanwhile, the window system could put it in front of the dialogs
// that it owns and that stay open.
px_form_rec* form_taking_input(const mw_screen_window_rec& hidden) {
    if (!current_screen || current_screen != hidden.form->screen || mw_is_mdi_child(hidden.window))
        return px_form_of_object(current_screen);
    for (const screen_rec* screen = current_screen->below; screen; screen = screen->below) {
        px_form_rec* form = px_form_of_object(screen);
        const mw_screen_window_rec* record = mw_screen_window(form);
        if (record && record->window && !record->has(ScreenWindowFlag::kept_inactive)) return form;
    }
    return px_form_of_object(current_screen);
}

// The MDI child of the screen that takes the input while it is still to come into view, hidden; null for any other.
// The windows shown before it, below it or in its panes, come into view with it.
HWND child_to_come_with_input() {
    const mw_screen_window_rec* current = mw_screen_window(px_form_of_object(current_screen));
    if (!current || !current->window) return nullptr;
    HWND window = outermost_window(current->window);
    const mw_screen_window_rec* outer = mw_screen_window(window);
    const bool hidden = !(GetWindowLongPtrA(window, GWL_STYLE) & WS_VISIBLE);
    const bool to_come = outer && outer->form->screen && !px_screen_is_hidden(*outer->form->screen);
    return mw_is_mdi_child(window) && hidden && to_come ? window : nullptr;
}

}  // namespace

int mw_form_activate(px_form_rec* form) {
    const ShellFlagScope activating(ShellFlag::activating);
    const ShellContext& context = mw_context();
    mw_screen_window_rec* record = mw_screen_window(form);
    enable_unblocked_windows();
    if (!record || !record->window || record->has(ScreenWindowFlag::kept_inactive)) {
        EnableWindow(context.frame_wnd, TRUE);
        if (mw_screen_window(GetActiveWindow())) SetActiveWindow(context.frame_wnd);
        return record && record->window ? px_ok : px_not_handled;
    }

    HWND window = outermost_window(record->window);
    mw_is_mdi_child(window) ? activate_mdi_child(*record, window) : activate_top_level(window);
    record->flags.clear(ScreenWindowFlag::left_restored);
    if (mw_screen_window_rec* outer = mw_screen_window(window); outer && mw_mdi_client_held_for() == window) {
        show_held_child(*outer);
    }
    // A screen without controls takes the keys itself.
    if (GetFocus() != record->window && !IsChild(record->window, GetFocus())) SetFocus(record->window);
    return px_ok;
}

// The one that goes is restored first, the client keeping its picture meanwhile.
bool mw_form_let_maximised_child_go(HWND window) {
    if (!IsZoomed(window) || active_mdi_child() != window || mw_mdi_client_held_for()) return false;
    HWND next = child_taking_input(window);
    const mw_screen_window_rec* record = next ? mw_screen_window(next) : nullptr;
    if (!record || !record->has(ScreenWindowFlag::left_restored) || IsZoomed(next)) return false;
    mw_mdi_client_hold(nullptr);
    SendMessageA(mw_context().client_wnd, WM_MDIRESTORE, reinterpret_cast<WPARAM>(window), 0);
    return true;
}

// Maximising or restoring a child, the window system gives the frame's bar the child's buttons or takes them away, sets
// the frame's title past its procedure and lays the frame out again: the caption would show blank for a moment before
// it is named, and the buttons come one by one, and the child would show laid out for its old size. The client is
// held across the change instead, and the child comes into view drawn whole with the frame's top. Held already, the
// client shows it as it is let go.
LRESULT mw_form_change_size_state(mw_screen_window_rec& record, const std::function<LRESULT()>& change) {
    HWND window = record.window;
    if (GetParent(window) != mw_context().client_wnd || mw_mdi_client_held()) return change();
    mw_mdi_client_hold(nullptr);
    const LRESULT answer = change();
    mw_mdi_client_hold(window);
    show_held_child(record);
    return answer;
}

LRESULT mw_frame_change_size_state(const std::function<LRESULT()>& change) {
    HWND frame = mw_context().frame_wnd;
    // Inactive, it comes into view as the window system shows it: the window system may put it in front of other
    // programs' windows as it changes.
    if (!IsWindowVisible(frame) || GetActiveWindow() != frame) return change();
    mw_frame_size_change_shown();
    HWND cover = mw_display_cover(frame, place_of_size_change(frame));
    const HWND focus_before = GetFocus();
    const LRESULT answer = change();
    // Shown again from an icon, the frame takes the focus, which goes back to the current field as the screen manager
    // places its caret; with no input waiting that is now, so that the field shows the focus in the same picture.
    if (GetFocus() != focus_before && px_inq_empty()) px_caret_update();
    // A window that takes the focus can come in front of the cover on the display while it stays behind the cover
    // among the windows: its parts would show there as they paint.
    mw_display_cover_to_front(cover);
    mw_screen_window_rec* maximised = mw_mdi_children_maximised() ? mw_screen_window(active_mdi_child()) : nullptr;
    if (maximised && maximised->window == active_mdi_child() && maximised->form->screen)
        lay_out_for_new_size(*maximised);
    // A screen that lays itself out for its window (the report viewer's page) hears of its new size as the screen
    // manager next reads its input.
    frame_cover = cover;
    if (px_inq_empty()) mw_frame_size_change_shown();
    return answer;
}

void mw_frame_size_change_shown() {
    if (!frame_cover) return;
    HWND frame = mw_context().frame_wnd;
    RedrawWindow(frame, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    mw_display_uncover(std::exchange(frame_cover, nullptr), frame);
}

void mw_disable_screen_windows() {
    for (const screen_rec* screen = stack_top; screen; screen = screen->below) {
        if (HWND window = mw_object_window(*screen)) EnableWindow(window, FALSE);
    }
}

// The window system keeps the windows that a window owns in front of it; but as the window in front of both goes from
// the display, the display can show the frame in front of a form that it owns, and the window system then takes the
// frame for the one in front there: the form stays open behind the frame, where no click reaches it. It is put back in
// front, as the window system itself orders the owned windows when the frame comes to the front; so is a minimised
// one, which the display can leave behind the frame as it shows it, out of sight.
void mw_owned_windows_to_front() {
    HWND frame = mw_context().frame_wnd;
    if (!frame) return;
    // This runs at every wait for input, and each step of a walk through the window order is a request to the window
    // system: the program's own windows are listed at once, and the whole order only while one that the frame owns
    // shows.
    std::vector<HWND> owned;
    for (HWND window : this_threads_windows()) {
        if (GetWindow(window, GW_OWNER) == frame && IsWindowVisible(window)) owned.push_back(window);
    }
    if (owned.empty()) return;
    const std::vector<HWND> order = windows_in_order();
    const auto frame_place = std::ranges::find(order, frame);
    if (frame_place == order.end()) return;
    for (HWND window : std::ranges::subrange(std::next(frame_place), order.end())) {
        if (std::ranges::find(owned, window) == owned.end()) continue;
        // Right in front of the frame: not in front of another program's windows that stand in front of it.
        HWND before = GetWindow(frame, GW_HWNDPREV);
        SetWindowPos(window, before ? before : HWND_TOP, 0, 0, 0, 0, order_only);
    }
}

void mw_form_show(mw_screen_window_rec& record) {
    px_form_rec& form = *record.form;
    HWND window = record.window;
    const HWND to_come = child_to_come_with_input();
    // Held for another window, the client would have this one count as hidden; but the one that is to take the input
    // keeps it held while the windows that come into view with it are shown.
    const HWND held_for = mw_mdi_client_held_for();
    if (held_for != window && (!held_for || held_for != to_come)) mw_mdi_client_release();
    ScopeExit release_client(mw_mdi_client_release);
    const bool was_hidden = record.has(ScreenWindowFlag::kept_inactive);
    record.flags.clear(ScreenWindowFlag::kept_inactive);
    if (form.has(FormFlag::loading) || !form.screen) return;

    const ShellFlagScope activating(ShellFlag::activating);
    px_send(PX_OP_SCREEN_CHARTS_DIRTY, 0, form.screen);
    const std::optional<int> command = show_command(record, window);
    if (!command) {
        InvalidateRect(window, nullptr, TRUE);
        return;
    }
    // The window may have been resized while it was hidden, and its contents laid out for another size.
    if (was_hidden && !px_screen_is_hidden(*form.screen)) mw_form_scrollbars_sync(record);

    const bool was_visible = IsWindowVisible(window) != 0;
    const bool remembered_minimised = form.has(FormFlag::iconic);
    const std::optional<PixelPoint> icon_place =
        IsIconic(window) ? std::optional(mw_window_corner(window)) : std::nullopt;
    // A child that comes up maximised has the client restore the maximised one first, which would show restored, laid
    // out for its smaller size, until this one is drawn over it: the client keeps the picture it had until then. Held,
    // the frame's title comes to name it as it comes into view, not after.
    if (!was_visible && *command == SW_SHOWMAXIMIZED && mw_is_mdi_child(window)) mw_mdi_client_hold(window);
    // Shown before the window that is to take the input, below it or in its panes, a window comes into view with it;
    // and that one, shown while the others are maximised, would show restored over them until its activation maximises
    // it. The client keeps the picture it had until that activation shows it drawn whole. (One that comes back as the
    // user left it, restored, stays so where the maximised one is going: that one is restored as it goes.)
    const bool comes_with_it =
        window != to_come && *command != SW_SHOWMINIMIZED && mw_is_mdi_child(outermost_window(window));
    const bool maximised_later = window == to_come && *command == SW_SHOWNOACTIVATE && mw_mdi_children_maximised() &&
                                 (!record.has(ScreenWindowFlag::left_restored) || maximised_child_stays()) &&
                                 !px_form_style_flags(form).has(FormStyle::no_maximize);
    if (!was_visible && to_come && (comes_with_it || maximised_later)) {
        mw_mdi_client_hold(to_come);
        mw_form_begin_whole_paint(record);
        ShowWindow(window, *command);
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, order_only);
        release_client.dismiss();
        mw_frame_menu_redraw_later();
        return;
    }
    mw_form_begin_whole_paint(record);
    ShowWindow(window, *command);
    // Shown minimised, a child takes the place of the client's active one, and the client maximises it when that one
    // was maximised (the report viewer, say): it is minimised again, and still remembered so. Its icon goes back where
    // it stood: minimised anew, it would go to the foot of the client as it is now, which the closing window's own
    // tool bar may still make shorter.
    if (*command == SW_SHOWMINIMIZED && !IsIconic(window)) {
        ShowWindow(window, SW_SHOWMINIMIZED);
        form.flags.set(FormFlag::iconic, remembered_minimised);
        if (icon_place && mw_window_corner(window) != *icon_place && !icon_stands_at(window, *icon_place)) {
            SetWindowPos(window, nullptr, icon_place->x, icon_place->y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
    }
    if (!was_visible) SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, order_only);
    mw_mdi_client_release();
    // Left to the messages, the controls would paint one by one, and only once the keys typed ahead had been dealt
    // with; even painted at once they paint one by one, and a loaded machine would show the form half made meanwhile,
    // its frame empty or its buttons blank. It comes into view drawn whole.
    if (!was_visible) {
        const bool is_child = mw_is_mdi_child(window);
        mw_form_paint_whole(record, is_child ? WholePaint::with_frame_caption : WholePaint::alone);
        if (is_child) mw_frame_draw_bars();
    }
    if (px_form_is_stacked(form)) mw_form_activate(px_form_of_object(stack_top));
    if (!was_visible) mw_form_end_whole_paint(record);
    if (mw_is_mdi_child(window)) mw_frame_title_refresh();
    mw_frame_menu_redraw_later();
}

void mw_form_hide(mw_screen_window_rec& record) {
    const ShellFlagScope activating(ShellFlag::activating);
    HWND window = record.window;
    mw_mdi_client_release();
    record.form->flags.set(FormFlag::iconic, IsIconic(window) != 0);
    if (IsWindowVisible(window)) {
        const bool maximised = IsZoomed(window) || (mw_is_mdi_child(window) && mw_mdi_children_maximised());
        record.flags.set(ScreenWindowFlag::left_restored, !maximised && !IsIconic(window));
    }
    record.flags.set(ScreenWindowFlag::kept_inactive);
    record.flags.clear(ScreenWindowFlag::placed);

    if (GetActiveWindow() == window || active_mdi_child() == window) mw_form_activate(form_taking_input(record));
    if (mw_is_mdi_child(window) && IsZoomed(window) && active_mdi_child() == window) {
        hide_maximised_child(window);
    } else {
        ShowWindow(window, SW_HIDE);
    }
    if (mw_is_mdi_child(window)) mw_frame_title_refresh();
    mw_frame_menu_redraw_later();
}

}  // namespace kov
