#include "mswin/screens/form_opcodes.h"

#include "mswin/context.h"
#include "mswin/gdi/cursors.h"
#include "mswin/gdi/fonts.h"
#include "mswin/gdi/palette.h"
#include "mswin/gdi/text.h"
#include "mswin/monitors.h"
#include "mswin/screens/geometry.h"
#include "mswin/screens/painting.h"
#include "mswin/screens/screen_window.h"
#include "mswin/screens/scrolling.h"
#include "mswin/shell_hooks.h"
#include "px/fields/field.h"
#include "px/forms/form.h"
#include "px/forms/sync.h"
#include "px/opcodes.h"

namespace kov {
namespace {

using Record = mw_screen_window_rec;

Record* record_with_window(const px_form_rec* form) {
    Record* record = mw_screen_window(form);
    return record && record->window ? record : nullptr;
}

// These make handlers that answer px_no_object for a form without a window.
template <auto action>
int with_form(px_form_rec& form) {
    Record* record = record_with_window(&form);
    if (record) action(*record);
    return record ? px_ok : px_no_object;
}

template <typename Request, auto action>
int with_request(int argument, Request& request) {
    Record* record = record_with_window(request.record);
    if (record) action(*record, request, argument);
    return record ? px_ok : px_no_object;
}

void repaint(const Record& record) { InvalidateRect(record.window, nullptr, TRUE); }

// Life

int create_form(px_form_rec& form) {
    form.wdata = std::make_unique<Record>();
    Record& record = *mw_screen_window(&form);
    record.form = &form;
    mw_form_font(record);
    record.flags.set(ScreenWindowFlag::three_d, mw_form_wants_3d(form));
    mw_form_wallpaper(record);
    mw_form_background(record);
    return mw_form_create_window(record);
}

void destroy_form(px_form_rec& form) {
    if (Record* record = mw_screen_window(&form)) mw_form_destroy_window(*record);
    form.wdata.reset();
    mw_palette_release_flush();
    mw_gdi_cache_purge();
}

// A closing screen's window goes from view at once: its controls are gone already, and a procedure that goes on
// before the next synchronisation would leave an empty frame on show. One without an owner would also outlive its
// screen on the task bar until it is destroyed.
void detach(Record& record) {
    if (!IsWindowVisible(record.window)) return;
    const bool ownerless = !GetParent(record.window);
    mw_form_hide(record);
    if (ownerless) SetParent(record.window, mw_context().frame_wnd);
}

void create_array(px_array_rec& array) {
    auto record = std::make_unique<mw_array_window_rec>();
    record->font = mw_font_named(array.memo.font);
    array.wdata = std::move(record);
}

int window_state_of(HWND window) {
    return IsZoomed(window) ? window_state_maximised : IsIconic(window) ? window_state_minimised : window_state_normal;
}

int show_state(int state, screen_rec& screen) {
    const ScreenHandle handle = screen.handle;
    if (!mw_object_window(screen)) px_flush();
    HWND window = find_screen(handle) ? mw_object_window(screen) : nullptr;
    if (!window) return px_no_object;

    if (state == window_state_query) return window_state_of(window);
    const ShellFlagScope activating(ShellFlag::activating);
    const int wanted = state == window_state_normal || state == window_state_minimised ? state : window_state_maximised;
    const int command = wanted == window_state_normal      ? SW_RESTORE
                        : wanted == window_state_minimised ? SW_SHOWMINNOACTIVE
                                                           : SW_SHOWMAXIMIZED;
    // Maximised or restored, from a minimised state too, the window comes into view in its new state as the user's
    // maximise or restore brings it; hidden, it takes any state unseen, and the client around it shows no change.
    mw_screen_window_rec* record = mw_screen_window(window);
    if (record && wanted != window_state_of(window) && (wanted != window_state_minimised || !IsWindowVisible(window))) {
        mw_form_change_size_state(*record, [&] { return static_cast<LRESULT>(ShowWindow(window, command)); });
    } else {
        ShowWindow(window, command);
    }
    return px_ok;
}

// Looks

void apply_colors(Record& record) {
    mw_form_background(record);
    repaint(record);
    mw_hooks.grid_refresh_editor(record);
}

void apply_3d(Record& record) {
    const bool three_d = mw_form_wants_3d(*record.form);
    if (three_d == record.has(ScreenWindowFlag::three_d)) return;
    record.flags.set(ScreenWindowFlag::three_d, three_d);
    mw_form_background(record);
    px_colors_index_changed(*record.form);
    repaint(record);
}

void apply_wallpaper(Record& record) {
    mw_form_wallpaper(record);
    repaint(record);
}

// A maximised screen's window has the frame's title follow its own as its text is set.
void apply_title(Record& record) { mw_window_set_text(record.window, px_form_get_title(*record.form)); }
void apply_cursor(Record& record) { record.cursor = mw_form_cursor(record.form->memo.cursor, record.cursor); }
void apply_icon(Record& record) { record.icon.mw_form_icon(record.window, record.form->memo.picture); }

// Geometry

void get_position(Record& record, FormPoint& request, int outer) {
    request.point = outer ? mw_form_outer_corner(record) : mw_form_client_origin(record);
}

void get_outer_size(Record& record, FormSize& request, int) {
    const RECT outer = window_rect(record.outer_window);
    request.size = {width_of(outer), height_of(outer)};
}

void get_font_cell(Record& record, FormSize& request, int) { request.size = record.font_cell; }
void get_content_size(Record& record, FormSize& request, int) { request.size = record.content_size; }
void set_content_size(Record& record, FormSize& request, int) { record.content_size = request.size; }
void get_client_size(Record& record, FormSize& request, int shown) {
    const RECT area = client_rect(record.window);
    request.size =
        shown == px_client_shown ? PixelSize{width_of(area), height_of(area)} : mw_form_client_size(record.window);
}
void get_scroll(Record& record, FormPoint& request, int) { request.point = {-record.scroll.x, -record.scroll.y}; }
void move(Record& record, FormPoint& request, int) { mw_form_move(record, request.point); }

void resize(Record& record, FormSize& request, int flags) {
    const ShellFlagScope sizing(ShellFlag::interface_sizing, (flags & px_resize_by_user) == 0);
    mw_form_resize(record, request.size, (flags & px_resize_with_bars) != 0);
}

int scroll_to(FormPoint& request) {
    Record* record = record_with_window(request.record);
    if (!record || IsIconic(record->window)) return px_no_object;
    mw_form_scroll_to(*record, request.point);
    mw_form_scrollbars_reset(*record);
    return px_ok;
}

void get_client_origin(PixelPoint& origin) {
    POINT corner{};
    ClientToScreen(mw_context().client_wnd, &corner);
    origin = {corner.x, corner.y};
}

void add_geometry_handlers(HandlerTable& table) {
    table.on<with_request<FormPoint, get_position>>(PX_OP_FORM_GET_POS);
    table.on<with_request<FormSize, get_font_cell>>(PX_OP_FORM_FONT_CELL);
    table.on<with_request<FormSize, get_outer_size>>(PX_OP_FORM_GET_OUTER_SIZE);
    table.on<with_request<FormSize, get_content_size>>(PX_OP_FORM_GET_SIZE);
    table.on<with_request<FormSize, set_content_size>>(PX_OP_FORM_SET_SIZE);
    table.on<with_request<FormSize, get_client_size>>(PX_OP_FORM_GET_CLIENT_SIZE);
    table.on<with_request<FormPoint, get_scroll>>(PX_OP_FORM_GET_SCROLL);
    table.on<with_request<FormPoint, move>>(PX_OP_FORM_MOVE);
    table.on<with_request<FormSize, resize>>(PX_OP_FORM_RESIZE);
    table.on<scroll_to>(PX_OP_FORM_SCROLL_TO);
    table.on<with_form<mw_form_scrollbars_reset>>(PX_OP_FORM_SCROLLBARS);
    table.on<[](int of_display, PixelRect& area) { area = mw_form_area(of_display != 0); }>(PX_OP_FORM_AREA);
    table.on<[](PixelPoint& origin) { origin = {}; }>(PX_OP_FORM_ORIGIN_ZERO);
    table.on<get_client_origin>(PX_OP_CLIENT_ORIGIN);
}

}  // namespace

void mw_install_form_opcodes() {
    HandlerTable& table = mw_handlers();
    table.on<create_form>(PX_OP_FORM_CREATE);
    table.on<destroy_form>(PX_OP_FORM_DESTROY);
    table.on<with_form<detach>>(PX_OP_FORM_DETACH);
    table.on<mw_form_activate>(PX_OP_FORM_ACTIVATE);
    table.on<with_form<mw_form_show>>(PX_OP_FORM_SHOW);
    table.on<with_form<mw_form_hide>>(PX_OP_FORM_HIDE);
    table.on<show_state>(PX_OP_FORM_SHOW_STATE);
    table.on<[](px_form_rec* form) { return record_with_window(form) != nullptr; }>(PX_OP_FORM_HAS_WINDOW);
    table.on<[] { return true; }>(PX_OP_FORM_SUPPORTED);

    table.on<with_form<apply_colors>>(PX_OP_FORM_COLORS);
    table.on<with_form<apply_title>>(PX_OP_FORM_TITLE);
    table.on<with_form<mw_form_restyle>>(PX_OP_FORM_STYLE);
    table.on<with_form<apply_cursor>>(PX_OP_FORM_CURSOR);
    table.on<with_form<apply_icon>>(PX_OP_FORM_ICON);
    table.on<with_form<mw_form_font>>(PX_OP_FORM_FONT);
    table.on<with_form<apply_3d>>(PX_OP_FORM_3D);
    table.on<with_form<apply_wallpaper>>(PX_OP_FORM_WALLPAPER);
    add_geometry_handlers(table);

    table.on<create_array>(PX_OP_ARRAY_CREATE);
    table.on<[](px_array_rec& array) { array.wdata.reset(); }>(PX_OP_ARRAY_FREE);
}

}  // namespace kov
