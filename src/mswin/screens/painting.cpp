#include "mswin/screens/painting.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "mswin/context.h"
#include "mswin/gdi/bitmaps.h"
#include "mswin/gdi/fonts.h"
#include "mswin/gdi/handles.h"
#include "mswin/gdi/palette.h"
#include "mswin/host_codes.h"
#include "mswin/monitors.h"
#include "mswin/pictures/picture.h"
#include "mswin/shell/frame_drawing.h"
#include "mswin/shell/mdi_client.h"
#include "mswin/shell_hooks.h"
#include "px/fields/field.h"
#include "px/fields/field_data.h"
#include "px/forms/form.h"
#include "runtime/scope_guard.h"

namespace kov {
namespace {

void paint_wallpaper(const mw_screen_window_rec& record, HDC dc) {
    POINT origin{};
    OffsetViewportOrgEx(dc, -record.scroll.x, -record.scroll.y, &origin);
    mw_bitmap_tile(record.wallpaper.get(), {record.scroll.x, record.scroll.y}, client_rect(record.window), dc,
                   record.has(ScreenWindowFlag::wallpaper_centred) ? Wallpaper::centred : Wallpaper::tiled);
    SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
}

void mw_form_paint_part(mw_screen_window_rec& record, HDC dc) {
    if (IsIconic(record.window)) {
        DrawIcon(dc, 0, 0, record.icon.mw_window_icon());
        return;
    }
    const SelectedPalette palette(dc);
    if (record.wallpaper) paint_wallpaper(record, dc);
    mw_hooks.paint_graphs(record, dc);
}

// Where a window lies in the client area of `form`.
RECT place_in(HWND window, HWND form) {
    RECT place = window_rect(window);
    MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&place), 2);
    return place;
}

template <typename Action>
void for_each_shown_child(HWND window, Action action) {
    const HWND first = GetWindow(window, GW_CHILD);
    // From the bottom of the order up, as they paint over each other.
    for (HWND child = first ? GetWindow(first, GW_HWNDLAST) : nullptr; child; child = GetWindow(child, GW_HWNDPREV)) {
        if (GetWindowLongPtrA(child, GWL_STYLE) & WS_VISIBLE) action(child);
    }
}

// A part of a canvas to draw on with the origin at its corner, as a control's own drawing takes for granted; it holds
// what the canvas showed there at first, and goes back onto the canvas at the end.
class [[nodiscard]] Sheet {
public:
    Sheet(HDC canvas, POINT corner, SIZE size)
        : canvas_(canvas),
          corner_(corner),
          size_(size),
          dc_(CreateCompatibleDC(canvas)),
          bitmap_(CreateCompatibleBitmap(canvas, size.cx, size.cy)),
          selected_(dc_.get(), bitmap_.get()) {
        if (*this) BitBlt(dc_.get(), 0, 0, size.cx, size.cy, canvas, corner.x, corner.y, SRCCOPY);
    }
    Sheet(const Sheet&) = delete;
    Sheet& operator=(const Sheet&) = delete;
    ~Sheet() {
        if (*this) BitBlt(canvas_, corner_.x, corner_.y, size_.cx, size_.cy, dc_.get(), 0, 0, SRCCOPY);
    }

    explicit operator bool() const { return dc_ && bitmap_; }
    HDC dc() const { return dc_.get(); }

private:
    HDC canvas_;
    POINT corner_;
    SIZE size_;
    OwnedDc dc_;
    Bitmap bitmap_;
    SelectedObject selected_;
};

// The border and edge that Windows draws around a control of that style; a control's printed frame may add to them.
void draw_frame(HWND control, HDC dc, RECT frame) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrA(control, GWL_STYLE));
    const auto extended = static_cast<DWORD>(GetWindowLongPtrA(control, GWL_EXSTYLE));
    if (style & WS_BORDER) {
        FrameRect(dc, &frame, GetSysColorBrush(COLOR_WINDOWFRAME));
        InflateRect(&frame, -1, -1);
    }
    if (extended & WS_EX_CLIENTEDGE) DrawEdge(dc, &frame, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    if (extended & WS_EX_STATICEDGE) DrawEdge(dc, &frame, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
}

// What a printed window's picture may stand for, by the window that it lies in.
enum class Printed {
    // In a window that paints again: painting itself, that one may draw over this one.
    partly,
    // In a control whose picture is whole: one without a record of its own is vouched for by the control.
    within_whole,
    // On the screen window itself: each answers for its own.
    by_itself,
};

// Whether a printed window's picture is all that its painting would draw, by its record (null for none).
bool prints_as_it_paints(const mw_window_rec* record, Printed around) {
    if (around == Printed::partly) return false;
    return record ? record->prints_as_it_paints() : around == Printed::within_whole;
}

// A screen in a pane of the window that was shown while the window was hidden: it comes into view in the window's
// picture, drawn as its own whole paint would draw it, whatever lies around it (a splitter paints only its bars, never
// over its panes). Null for any other window.
mw_screen_window_rec* held_in_pane(mw_window_rec* record) {
    if (!record || !record->is_screen()) return nullptr;
    auto* screen = static_cast<mw_screen_window_rec*>(record);
    return screen->has(ScreenWindowFlag::whole_paint_due) ? screen : nullptr;
}

// The windows printed whole: those whose client area shows all that their painting would draw, and those whose frame
// with its scroll bars shows all that the window system would draw around them.
struct PrintedWhole {
    std::vector<HWND> clients;
    std::vector<HWND> frames;
};

// Whether the window's frame is all that it is printed here where it has scroll bars: its border, its edge and its
// bars make it, but with visual styles, where some controls draw their own.
bool has_printed_scroll_bars(HWND control, bool bars_drawn) {
    return bars_drawn && !mw_context().has(ShellFlag::visual_styles) &&
           (GetWindowLongPtrA(control, GWL_STYLE) & (WS_HSCROLL | WS_VSCROLL));
}

// A control's frame, then its background and contents, then those of the windows within it, onto the canvas of the
// form's client area. The windows whose picture is whole go into `whole`. (A screen window in a pane that comes into
// view on its own, after the window, never is, nor is what lies in it.)
void print_control(HWND control, HWND form, HDC canvas, Printed around, PrintedWhole& whole) {
    const RECT outer = place_in(control, form);
    POINT corner{};
    MapWindowPoints(control, form, &corner, 1);
    const RECT client = client_rect(control);
    if (width_of(outer) != client.right || height_of(outer) != client.bottom) {
        const Sheet frame(canvas, {outer.left, outer.top}, {width_of(outer), height_of(outer)});
        if (!frame) return;
        draw_frame(control, frame.dc(), {0, 0, width_of(outer), height_of(outer)});
        SendMessageA(control, WM_PRINT, reinterpret_cast<WPARAM>(frame.dc()), PRF_NONCLIENT);
        // Printing gives no scroll bars: they are drawn as the window system draws them.
        const bool bars_drawn = mw_window_scroll_bars_print(control, frame.dc());
        // Left painted only within a window that is left painted too: painting again, that one would draw over it.
        const bool within_whole = std::ranges::find(whole.clients, GetParent(control)) != whole.clients.end();
        if (within_whole && has_printed_scroll_bars(control, bars_drawn)) whole.frames.push_back(control);
    }
    if (client.right > 0 && client.bottom > 0) {
        const Sheet inside(canvas, corner, {client.right, client.bottom});
        if (!inside) return;
        SendMessageA(control, WM_ERASEBKGND, reinterpret_cast<WPARAM>(inside.dc()), 0);
        SendMessageA(control, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(inside.dc()), PRF_CLIENT);
    }
    mw_window_rec* record = mw_window_identify(control);
    mw_screen_window_rec* pane = held_in_pane(record);
    const bool prints = pane || prints_as_it_paints(record, around);
    if (prints) whole.clients.push_back(control);
    if (pane) pane->flags.clear(ScreenWindowFlag::whole_paint_due);
    const Printed within = pane ? Printed::by_itself : prints ? Printed::within_whole : Printed::partly;
    for_each_shown_child(control, [&](HWND inner) { print_control(inner, form, canvas, within, whole); });
}

// Once its picture is on show, the window's client area has nothing left to paint. Its frame, where printing does not
// draw it as Windows does, is left to paint, and so are the windows within it.
void leave_client_painted(HWND window) {
    const RECT client = client_rect(window);
    RedrawWindow(window, &client, nullptr, RDW_VALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
}

// And its frame, printed as Windows draws it: painted again, its scroll bars would go through other looks on the way,
// their track drawn before their arrows and thumb.
void leave_frame_painted(HWND window) {
    constexpr RECT no_client_area{};
    RedrawWindow(window, &no_client_area, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOCHILDREN);
}

// Leaves the places of the controls out of what the window itself paints on `dc`.
void spare_controls(const mw_screen_window_rec& record, HDC dc) {
    if (!record.has(ScreenWindowFlag::drawn_whole)) return;
    for_each_shown_child(record.window, [&](HWND control) {
        const RECT place = place_in(control, record.window);
        ExcludeClipRect(dc, place.left, place.top, place.right, place.bottom);
    });
}

// The window with its controls, drawn on a sheet like `dc` that `put` then puts where the window shows, at once.
// False when nothing was drawn.
template <typename Put>
bool draw_whole_by(mw_screen_window_rec& record, HDC dc, Put put) {
    record.flags.clear(ScreenWindowFlag::whole_paint_due);
    HWND window = record.window;
    const RECT client = client_rect(window);
    if (IsIconic(window) || client.right <= 0 || client.bottom <= 0) return false;
    const OwnedDc sheet_dc(CreateCompatibleDC(dc));
    const Bitmap sheet(CreateCompatibleBitmap(dc, client.right, client.bottom));
    if (!sheet_dc || !sheet) return false;
    HDC drawn = sheet_dc.get();
    const SelectedObject selected(drawn, sheet.get());
    SendMessageA(window, WM_ERASEBKGND, reinterpret_cast<WPARAM>(drawn), 0);
    SendMessageA(window, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(drawn), PRF_CLIENT);
    PrintedWhole whole{.clients = {window}};
    for_each_shown_child(window,
                         [&](HWND control) { print_control(control, window, drawn, Printed::by_itself, whole); });
    // The picture goes over the controls' places too, where the caret is drawn on the display and not on the sheet: a
    // caret shown below it would come back inverted at its next blink, and leave a mark where it stood.
    const bool caret_hidden = HideCaret(nullptr);
    put(drawn, client);
    if (caret_hidden) ShowCaret(nullptr);
    // Painted again, each would draw the same; a control that erases first would show blank for a moment.
    std::ranges::for_each(whole.clients, leave_client_painted);
    std::ranges::for_each(whole.frames, leave_frame_painted);
    record.flags.set(ScreenWindowFlag::drawn_whole);
    return true;
}

// The window with its controls, drawn on a sheet and then put on `dc` at once, or with the frame's caption where
// `with_caption`. False when nothing was drawn.
bool draw_whole(mw_screen_window_rec& record, HDC dc, bool with_caption = false) {
    return draw_whole_by(record, dc, [&](HDC drawn, const RECT& client) {
        if (!with_caption || !mw_frame_put_with_caption(record.window, drawn))
            BitBlt(dc, 0, 0, client.right, client.bottom, drawn, 0, 0, SRCCOPY);
    });
}

// The screen windows that show in the frame's client, from the lowest up; none where another window shows there, or
// one maximised or framed otherwise than as drawn here.
std::optional<std::vector<mw_screen_window_rec*>> windows_drawn_in_client(HWND client) {
    std::vector<mw_screen_window_rec*> shown;
    const HWND first = GetWindow(client, GW_CHILD);
    for (HWND child = first ? GetWindow(first, GW_HWNDLAST) : nullptr; child; child = GetWindow(child, GW_HWNDPREV)) {
        if (!(GetWindowLongPtrA(child, GWL_STYLE) & WS_VISIBLE)) continue;
        mw_screen_window_rec* record = mw_screen_window(child);
        if (!record || record->window != child || !record->form->screen || IsZoomed(child) ||
            !mw_window_frame_printable(child))
            return std::nullopt;
        shown.push_back(record);
    }
    return shown;
}

// Where a window of the client lies on a sheet of the client's area, its frame and its client area.
std::pair<RECT, POINT> place_on_client(HWND window, HWND client) {
    RECT outer = window_rect(window);
    MapWindowPoints(nullptr, client, reinterpret_cast<POINT*>(&outer), 2);
    POINT inner{};
    MapWindowPoints(window, client, &inner, 1);
    return {outer, inner};
}

// Each window's frame and then its picture, drawn whole, onto the sheet of the client's area, from the lowest up.
void draw_windows_on(HDC sheet, HWND client, const std::vector<mw_screen_window_rec*>& shown) {
    for (mw_screen_window_rec* record : shown) {
        const auto [outer, inner] = place_on_client(record->window, client);
        {
            const SavedDc saved(sheet);
            SetViewportOrgEx(sheet, outer.left, outer.top, nullptr);
            mw_window_frame_print(record->window, sheet);
        }
        // A minimised one shows its frame alone.
        if (IsIconic(record->window)) continue;
        draw_whole_by(*record, sheet, [&, inner = inner](HDC drawn, const RECT& area) {
            BitBlt(sheet, inner.x, inner.y, area.right, area.bottom, drawn, 0, 0, SRCCOPY);
        });
    }
}

bool is_drop_down(const px_field_rec& field) {
    return field.kind == px_widget_kind::option_menu || field.kind == px_widget_kind::combo_box;
}

bool fills_behind_text(const px_field_rec& field) {
    return field.kind == px_widget_kind::multiline_text || field.kind == px_widget_kind::single_line_text ||
           field.kind == px_widget_kind::grid_column || field.kind == px_widget_kind::combo_box;
}

}  // namespace

void mw_form_font(mw_screen_window_rec& record) {
    record.font = mw_font_named(record.form->memo.font);
    const FontMetrics metrics = mw_font_metrics(*record.form);
    record.font_cell = {metrics.average_width, metrics.height};
}

void mw_form_background(mw_screen_window_rec& record) {
    record.background = color_pair_rec(mw_form_background_color(*record.form), Partner::contrasting);
}

void mw_form_wallpaper(mw_screen_window_rec& record) {
    const px_widget_memo_rec& memo = record.form->memo;
    record.wallpaper = memo.wallpaper.empty() ? nullptr : mw_picture_to_bitmap(memo.wallpaper);
    record.flags.set(ScreenWindowFlag::wallpaper_centred, !memo.tile_wallpaper);
}

bool mw_form_wants_3d(const px_form_rec& form) {
    return px_screen_three_d(*form.screen).value_or(mw_context().has(ShellFlag::screens_3d));
}

void mw_form_paint(mw_screen_window_rec& record) {
    PAINTSTRUCT paint;
    BeginPaint(record.window, &paint);
    if (record.form->screen && !record.has(ScreenWindowFlag::closing)) {
        spare_controls(record, paint.hdc);
        mw_paint_per_monitor(paint, [&](HDC dc, const RECT&) { mw_form_paint_part(record, dc); });
    }
    EndPaint(record.window, &paint);
}

void mw_form_print(mw_screen_window_rec& record, HDC dc) {
    if (record.form->screen && !record.has(ScreenWindowFlag::closing)) mw_form_paint_part(record, dc);
}

void mw_form_begin_whole_paint(mw_screen_window_rec& record) {
    if (!IsWindowVisible(record.window)) record.flags.set(ScreenWindowFlag::whole_paint_due);
}

void mw_form_paint_whole(mw_screen_window_rec& record, WholePaint paint) {
    // Nothing shows while the frame is hidden.
    if (!record.has(ScreenWindowFlag::whole_paint_due) || !IsWindowVisible(record.window)) return;
    // Over the controls' places as well.
    if (const WindowDc display(record.window, DCX_CACHE | DCX_CLIPSIBLINGS); display)
        draw_whole(record, display, paint == WholePaint::with_frame_caption && IsZoomed(record.window));
}

void mw_form_end_whole_paint(mw_screen_window_rec& record) {
    // Shown in a window that is still hidden (the frame, or the window around a pane), it is drawn whole as that one
    // shows, at its first erase, which posts the end.
    if (!IsWindowVisible(record.window)) return;
    record.flags.clear(ScreenWindowFlag::whole_paint_due);
    RedrawWindow(record.window, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    record.flags.clear(ScreenWindowFlag::drawn_whole);
}

bool mw_client_paint_whole() {
    HWND client = mw_context().client_wnd;
    const std::optional<std::vector<mw_screen_window_rec*>> shown = windows_drawn_in_client(client);
    const RECT area = client_rect(client);
    if (!shown || !IsWindowVisible(client) || area.right <= 0 || area.bottom <= 0) return false;
    // Over the windows' places as well.
    const WindowDc display(client, DCX_CACHE);
    const OwnedDc sheet_dc(display ? CreateCompatibleDC(display) : nullptr);
    const Bitmap sheet(display ? CreateCompatibleBitmap(display, area.right, area.bottom) : nullptr);
    if (!sheet_dc || !sheet) return false;
    const SelectedObject selected(sheet_dc.get(), sheet.get());
    // The caret is drawn on the display only: shown below the picture, it would come back inverted at its next blink.
    const bool caret_hidden = HideCaret(nullptr);
    ScopeExit caret([&] {
        if (caret_hidden) ShowCaret(nullptr);
    });
    mw_mdi_client_print_background(sheet_dc.get());
    draw_windows_on(sheet_dc.get(), client, *shown);
    if (!mw_frame_put_with_caption(client, sheet_dc.get()))
        BitBlt(display, 0, 0, area.right, area.bottom, sheet_dc.get(), 0, 0, SRCCOPY);
    // Painted again, the client's area and the windows' frames would show the same, in steps.
    RedrawWindow(client, &area, nullptr, RDW_VALIDATE | RDW_NOERASE | RDW_NOCHILDREN);
    for (mw_screen_window_rec* record : *shown) {
        RedrawWindow(record->window, nullptr, nullptr, RDW_VALIDATE | RDW_NOFRAME | RDW_NOCHILDREN);
        mw_form_end_whole_paint(*record);
    }
    return true;
}

void mw_form_erase_background(mw_screen_window_rec& record, HDC dc) {
    // Printed on another window's sheet, it draws as it always does: its whole paint is that window's.
    const bool on_display = WindowFromDC(dc) == record.window;
    if (on_display && record.has(ScreenWindowFlag::whole_paint_due) && draw_whole(record, dc)) {
        // The erase may have come as the frame or the window around it showed, and no end of that paint then follows
        // but this one (after an end, it finds nothing to do).
        PostMessageA(record.window, mw_whole_paint_end_message, 0, 0);
        return;
    }
    const bool is_covered = record.wallpaper && !record.has(ScreenWindowFlag::wallpaper_centred);
    if (is_covered || record.has(ScreenWindowFlag::closing)) return;

    const SelectedPalette palette(dc);
    const SavedDc saved(dc);
    spare_controls(record, dc);
    // A dithered brush has a pattern, which moves with the contents.
    constexpr int pattern_size = 8;
    SetBrushOrgEx(dc, -record.scroll.x % pattern_size, -record.scroll.y % pattern_size, nullptr);
    const RECT area = client_rect(record.window);
    FillRect(dc, &area,
             IsIconic(record.window) ? GetSysColorBrush(COLOR_APPWORKSPACE)
             : record.background     ? record.background.exact_brush()
                                     : GetSysColorBrush(COLOR_WINDOW));
}

HBRUSH mw_control_colors(const mw_window_rec& control, HDC dc) {
    std::optional<ControlColors> colors = control.object() ? control.control_colors() : std::nullopt;
    if (!colors) return nullptr;
    // A drop-down that cannot be entered keeps its own background: grey text on the grey brush would not be read.
    if (control.field && is_drop_down(*control.field)) {
        if (!px_field_is_active(control.field->element())) colors->text = GetSysColor(COLOR_GRAYTEXT);
    } else if (px_send(MW_HOST_CONTROL_GREYED, 0, control) != 0) {
        colors->text = GetSysColor(COLOR_GRAYTEXT);
        colors->brush = static_cast<HBRUSH>(GetStockObject(GRAY_BRUSH));
    }

    mw_palette_select(dc);
    SetTextColor(dc, colors->text);
    if (colors->brush) {
        SetBkMode(dc, control.field && fills_behind_text(*control.field) ? OPAQUE : TRANSPARENT);
        SetBkColor(dc, colors->background);
    }
    return colors->brush;
}

}  // namespace kov
