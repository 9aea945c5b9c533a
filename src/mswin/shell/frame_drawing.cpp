#include "mswin/shell/frame_drawing.h"

#include <uxtheme.h>
#include <vssym32.h>

#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "mswin/context.h"
#include "mswin/gdi/handles.h"
#include "mswin/monitors.h"

// The window system's own, which draws a menu bar where it is told; its headers do not declare it.
extern "C" DWORD WINAPI DrawMenuBarTemp(HWND window, HDC dc, RECT* place, HMENU menu, HFONT font);

namespace kov {
namespace {

using ScrollBarTheme = std::unique_ptr<std::remove_pointer_t<HTHEME>, HandleDeleter<CloseThemeData>>;

// WM_NCPAINT's word for the whole window, in place of a region of the screen.
constexpr WPARAM whole_window_update = 1;

// Where the parts of the frame's top lie in its window.
struct FrameTop {
    RECT caption;  // without the line below it
    // Its buttons, the minimise, maximise and close buttons, which look the same in either state of the caption.
    std::array<RECT, 3> buttons;
    int text_right;  // where its title is cut
    RECT menu_bar;   // empty where the frame has none
    RECT whole;      // from the frame's top to its client
};

// The caption's buttons within a caption whose inside right edge and top are given: the close button and the two
// others beside it, as the window system places them.
std::array<RECT, 3> caption_buttons(int right, int top) {
    const int button = GetSystemMetrics(SM_CXSIZE);
    constexpr int inset = 2;
    constexpr int other_buttons = 2;
    const int button_top = top + inset;
    const int button_bottom = top + GetSystemMetrics(SM_CYSIZE) - inset;
    const int maximise_left = right - other_buttons * button;
    return {RECT{maximise_left - button + inset, button_top, maximise_left, button_bottom},
            RECT{maximise_left, button_top, right - button - inset, button_bottom},
            RECT{right - button, button_top, right - inset, button_bottom}};
}

// The caption's title and icon, as the window system draws them, the title cut at `text_right`.
void draw_caption_bar(HWND window, HDC sheet, RECT caption, int text_right, bool active, bool icon) {
    BOOL gradient = FALSE;
    SystemParametersInfoA(SPI_GETGRADIENTCAPTIONS, 0, &gradient, 0);
    const UINT look = DC_TEXT | (icon ? DC_ICON : 0) | (active ? DC_ACTIVE : 0) | (gradient ? DC_GRADIENT : 0);
    {
        const SavedDc saved(sheet);
        IntersectClipRect(sheet, caption.left, caption.top, text_right, caption.bottom);
        DrawCaption(window, sheet, &caption, look);
    }
    const SavedDc saved(sheet);
    IntersectClipRect(sheet, text_right, caption.top, caption.right, caption.bottom);
    DrawCaption(window, sheet, &caption, look & ~DC_TEXT);
}

// Where the caption and menu bar of the frame lie, for a frame whose caption is drawn in the classic way; none for
// another, or for one that shows no caption.
std::optional<FrameTop> classic_top(HWND frame) {
    TITLEBARINFO title{.cbSize = sizeof title};
    if (!IsWindowVisible(frame) || IsIconic(frame) || mw_context().has(ShellFlag::visual_styles) ||
        !GetTitleBarInfo(frame, &title) || (title.rgstate[0] & STATE_SYSTEM_INVISIBLE))
        return std::nullopt;
    const RECT outer = window_rect(frame);
    POINT inner{};
    ClientToScreen(frame, &inner);
    const int border = inner.x - outer.left;
    const int top = title.rcTitleBar.top - outer.top;
    const int width = width_of(outer);
    const int caption_height = GetSystemMetrics(SM_CYCAPTION);
    FrameTop place{.caption = {border, top, width - border, top + caption_height - 1}};
    // From the right, the close button and a gap, the maximise button and the minimise button beside it, a little
    // inside the caption. The title stops before the close button's place, a caption high less a pixel, and the two
    // others', each a pixel wider than its button.
    const int right = place.caption.right;
    constexpr int gap = 1;
    constexpr int other_buttons = 2;
    place.buttons = caption_buttons(right, top);
    place.text_right = right - (caption_height - gap) - other_buttons * (GetSystemMetrics(SM_CXSIZE) + gap);
    const int client_top = inner.y - outer.top;
    if (GetMenu(frame)) place.menu_bar = {border, top + caption_height, width - border, client_top - 1};
    place.whole = {0, 0, width, client_top};
    return place;
}

// Whether the caption shows active: the window's own state, which is not always the active window's.
bool caption_shows_active(HWND window) {
    WINDOWINFO info{.cbSize = sizeof info};
    return GetWindowInfo(window, &info) && (info.dwWindowStatus & WS_ACTIVECAPTION) != 0;
}

// The caption as the window system draws it, its title cut where the window system cuts it, and its buttons as the
// display shows them.
void draw_caption(HWND frame, HDC sheet, HDC display, const FrameTop& place, bool active) {
    draw_caption_bar(frame, sheet, place.caption, place.text_right, active, true);
    for (const RECT& button : place.buttons) {
        BitBlt(sheet, button.left, button.top, width_of(button), height_of(button), display, button.left, button.top,
               SRCCOPY);
    }
}

// What a drawing of the frame's top adds to what the display shows: the caption, in that state; the menu bar where
// `menu_bar`; and a maximised window's picture of its client area.
struct TopDrawing {
    bool active;
    bool menu_bar = false;
    HWND window = nullptr;
    HDC picture = nullptr;
};

// The window's client area where it shows in the frame, within the frame's client's, in the frame's window.
std::pair<RECT, RECT> shown_within_client(HWND frame, HWND window) {
    const RECT outer = window_rect(frame);
    RECT shown = client_rect(window);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&shown), 2);
    RECT within = client_rect(mw_context().client_wnd);
    MapWindowPoints(mw_context().client_wnd, nullptr, reinterpret_cast<POINT*>(&within), 2);
    for (RECT* place : {&shown, &within}) OffsetRect(place, -outer.left, -outer.top);
    return {shown, within};
}

// The frame's top, as the display shows it but for what `drawing` adds, goes to the display in one drawing; the window
// system then leaves it as it is.
bool put_top(HWND frame, const FrameTop& place, const TopDrawing& drawing) {
    const WindowDc display(frame, DCX_WINDOW | DCX_CACHE);
    if (!display) return false;
    const auto [shown, within] = drawing.window ? shown_within_client(frame, drawing.window) : std::pair<RECT, RECT>{};
    const int width = width_of(place.whole);
    const int height = std::max(place.whole.bottom, within.bottom);
    const OwnedDc sheet(CreateCompatibleDC(display));
    const Bitmap bits(CreateCompatibleBitmap(display, width, height));
    if (!sheet || !bits) return false;
    const SelectedObject selected(sheet.get(), bits.get());
    BitBlt(sheet.get(), 0, 0, width, height, display, 0, 0, SRCCOPY);
    draw_caption(frame, sheet.get(), display, place, drawing.active);
    if (drawing.menu_bar && !IsRectEmpty(&place.menu_bar)) {
        // The bar is drawn with the line below it, within the frame's top as the window system draws it.
        const SavedDc saved(sheet.get());
        IntersectClipRect(sheet.get(), place.menu_bar.left, place.menu_bar.top, place.menu_bar.right,
                          place.whole.bottom);
        RECT bar = place.menu_bar;
        DrawMenuBarTemp(frame, sheet.get(), &bar, GetMenu(frame), nullptr);
    }
    if (drawing.window) {
        const SavedDc saved(sheet.get());
        IntersectClipRect(sheet.get(), within.left, within.top, within.right, within.bottom);
        BitBlt(sheet.get(), shown.left, shown.top, width_of(shown), height_of(shown), drawing.picture, 0, 0, SRCCOPY);
    }
    // One drawing: the window system may put the picture on the display between any two.
    BitBlt(display, 0, 0, width, height, sheet.get(), 0, 0, SRCCOPY);
    return true;
}

// The frame's top as put on the display, and left so: drawn again, the caption would show blank for a moment as it is
// filled, the bar half drawn, and the edge above them too; the edges beside the client and below it paint as they are
// due, and so does the bar where it was not drawn here.
bool put_top_for_good(HWND frame, const FrameTop& place, const TopDrawing& drawing) {
    if (!put_top(frame, place, drawing)) return false;
    RECT drawn = place.whole;
    if (!drawing.menu_bar) drawn.bottom = place.caption.bottom + 1;
    POINT origin{};
    ClientToScreen(frame, &origin);
    const RECT outer = window_rect(frame);
    OffsetRect(&drawn, outer.left - origin.x, outer.top - origin.y);
    const GdiObject<HRGN> area(CreateRectRgnIndirect(&drawn));
    RedrawWindow(frame, nullptr, area.get(), RDW_VALIDATE | RDW_NOCHILDREN);
    return true;
}

// What a drawing of the top draws itself, on the screen: the caption but for its buttons, which are taken from the
// display, and the menu bar with the line below it.
GdiObject<HRGN> drawn_on_screen(HWND frame, const FrameTop& place) {
    const auto combine = [](HRGN into, RECT part, int mode) {
        const GdiObject<HRGN> area(CreateRectRgnIndirect(&part));
        CombineRgn(into, into, area.get(), mode);
    };
    GdiObject<HRGN> drawn(CreateRectRgnIndirect(&place.caption));
    for (const RECT& button : place.buttons) combine(drawn.get(), button, RGN_DIFF);
    if (!IsRectEmpty(&place.menu_bar))
        combine(drawn.get(), {place.menu_bar.left, place.menu_bar.top, place.menu_bar.right, place.whole.bottom},
                RGN_OR);
    const RECT outer = window_rect(frame);
    OffsetRgn(drawn.get(), outer.left, outer.top);
    return drawn;
}

// Fills the band of that width and height along the inside of `rect`'s edges, and leaves `rect` within it.
void fill_band(HDC dc, RECT& rect, SIZE band, int color) {
    const RECT sides[] = {{rect.left, rect.top, rect.right, rect.top + band.cy},
                          {rect.left, rect.bottom - band.cy, rect.right, rect.bottom},
                          {rect.left, rect.top, rect.left + band.cx, rect.bottom},
                          {rect.right - band.cx, rect.top, rect.right, rect.bottom}};
    for (const RECT& side : sides) FillRect(dc, &side, GetSysColorBrush(color));
    InflateRect(&rect, -band.cx, -band.cy);
}

SIZE metrics_less(int width, int height, int less_width, int less_height) {
    return {GetSystemMetrics(width) - GetSystemMetrics(less_width),
            GetSystemMetrics(height) - GetSystemMetrics(less_height)};
}

// The raised edge of a window that can be sized or has a caption, the sizing frame in the colour of its state and the
// border within it; `rect` is left within them.
void draw_edges(HDC dc, RECT& rect, DWORD style, DWORD extended, bool active) {
    if (style & (WS_THICKFRAME | WS_DLGFRAME)) DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT | BF_ADJUST);
    if (style & WS_THICKFRAME) {
        fill_band(dc, rect, metrics_less(SM_CXFRAME, SM_CYFRAME, SM_CXDLGFRAME, SM_CYDLGFRAME),
                  active ? COLOR_ACTIVEBORDER : COLOR_INACTIVEBORDER);
    }
    if (style & (WS_BORDER | WS_DLGFRAME)) {
        const bool raised = (extended & WS_EX_CLIENTEDGE) || (style & (WS_DLGFRAME | WS_THICKFRAME));
        fill_band(dc, rect, metrics_less(SM_CXDLGFRAME, SM_CYDLGFRAME, SM_CXEDGE, SM_CYEDGE),
                  raised ? COLOR_3DFACE : COLOR_WINDOWFRAME);
    }
}

// A window's caption at the top of `rect`, with the line below it, its icon, title and buttons; `rect` is left below.
void draw_window_caption(HWND window, HDC dc, RECT& rect, DWORD style, bool active) {
    const int caption_height = GetSystemMetrics(SM_CYCAPTION);
    RECT caption{rect.left, rect.top, rect.right, rect.top + caption_height - 1};
    rect.top += caption_height;
    const RECT line{caption.left, caption.bottom, caption.right, caption.bottom + 1};
    FillRect(dc, &line, GetSysColorBrush(COLOR_3DFACE));
    const bool system_menu = (style & WS_SYSMENU) != 0;
    const bool boxes = system_menu && (style & (WS_MAXIMIZEBOX | WS_MINIMIZEBOX));
    constexpr int gap = 1;
    constexpr int other_buttons = 2;
    const int text_right = caption.right - (system_menu ? caption_height - gap : 0) -
                           (boxes ? other_buttons * (GetSystemMetrics(SM_CXSIZE) + gap) : 0);
    draw_caption_bar(window, dc, caption, text_right, active, system_menu);
    if (!system_menu) return;
    // The window system draws a caption's button with its light edges the other way round from a button drawn alone.
    const auto draw_button = [&](RECT place, UINT kind, bool greyed) {
        RECT edge = place;
        DrawFrameControl(dc, &place, DFC_CAPTION, kind | (greyed ? DFCS_INACTIVE : 0));
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    };
    const std::array<RECT, 3> buttons = caption_buttons(caption.right, caption.top);
    const UINT close = GetMenuState(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND);
    draw_button(buttons[2], DFCS_CAPTIONCLOSE, close == static_cast<UINT>(-1) || (close & (MF_DISABLED | MF_GRAYED)));
    if (!boxes) return;
    draw_button(buttons[1], IsZoomed(window) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX, !(style & WS_MAXIMIZEBOX));
    draw_button(buttons[0], IsIconic(window) ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMIN, !(style & WS_MINIMIZEBOX));
}

// Where the parts of one of a window's own scroll bars lie in the window.
struct ScrollBarParts {
    bool vertical;
    RECT first_arrow;
    RECT last_arrow;
    RECT first_track;  // before the thumb, or the whole track where it shows none
    RECT last_track;   // after the thumb; empty where it shows none
    std::optional<RECT> thumb;
};

ScrollBarParts scroll_bar_parts(const SCROLLBARINFO& bar, POINT origin, bool vertical) {
    RECT whole = bar.rcScrollBar;
    OffsetRect(&whole, -origin.x, -origin.y);
    // Along the bar, from `from` to `to` past its start.
    const auto along = [&](int from, int to) {
        RECT part = whole;
        const int start = vertical ? whole.top : whole.left;
        (vertical ? part.top : part.left) = start + from;
        (vertical ? part.bottom : part.right) = start + to;
        return part;
    };
    const int length = vertical ? height_of(whole) : width_of(whole);
    // The arrows as long along the bar as the window system makes each bar's, or shorter in a bar too short for both
    // and a little track between them. (What the window system tells of its arrows' size cannot be relied on: Wine's
    // answer is the thumb's.)
    constexpr int least_track = 4;
    const int arrow_size = GetSystemMetrics(vertical ? SM_CYVSCROLL : SM_CXHSCROLL);
    const int arrow = length > 2 * arrow_size + least_track ? arrow_size : std::max((length - least_track) / 2, 0);
    ScrollBarParts parts{.vertical = vertical,
                         .first_arrow = along(0, arrow),
                         .last_arrow = along(length - arrow, length),
                         .first_track = along(arrow, length - arrow),
                         .last_track = {},
                         .thumb = std::nullopt};
    if (bar.xyThumbTop > 0 && bar.xyThumbBottom > bar.xyThumbTop) {
        parts.first_track = along(arrow, bar.xyThumbTop);
        parts.thumb = along(bar.xyThumbTop, bar.xyThumbBottom);
        parts.last_track = along(bar.xyThumbBottom, length - arrow);
    }
    return parts;
}

// A scroll bar as the theme draws it. Its parts show disabled only with its window: an arrow that leads nowhere looks
// as one that does.
void draw_themed_scroll_bar(HTHEME theme, HDC dc, const ScrollBarParts& parts, bool enabled) {
    const bool vertical = parts.vertical;
    const int first_arrow =
        enabled ? (vertical ? ABS_UPNORMAL : ABS_LEFTNORMAL) : (vertical ? ABS_UPDISABLED : ABS_LEFTDISABLED);
    const int last_arrow =
        enabled ? (vertical ? ABS_DOWNNORMAL : ABS_RIGHTNORMAL) : (vertical ? ABS_DOWNDISABLED : ABS_RIGHTDISABLED);
    const int state = enabled ? SCRBS_NORMAL : SCRBS_DISABLED;
    DrawThemeBackground(theme, dc, SBP_ARROWBTN, first_arrow, &parts.first_arrow, nullptr);
    DrawThemeBackground(theme, dc, SBP_ARROWBTN, last_arrow, &parts.last_arrow, nullptr);
    DrawThemeBackground(theme, dc, vertical ? SBP_UPPERTRACKVERT : SBP_UPPERTRACKHORZ, state, &parts.first_track,
                        nullptr);
    if (!parts.thumb) return;
    DrawThemeBackground(theme, dc, vertical ? SBP_LOWERTRACKVERT : SBP_LOWERTRACKHORZ, state, &parts.last_track,
                        nullptr);
    const RECT& thumb = *parts.thumb;
    DrawThemeBackground(theme, dc, vertical ? SBP_THUMBBTNVERT : SBP_THUMBBTNHORZ, state, &thumb, nullptr);
    // The gripper in the middle of the thumb, where it fits.
    const int gripper_part = vertical ? SBP_GRIPPERVERT : SBP_GRIPPERHORZ;
    SIZE gripper{};
    if (FAILED(GetThemePartSize(theme, dc, gripper_part, state, nullptr, TS_DRAW, &gripper))) return;
    const int room = vertical ? height_of(thumb) : width_of(thumb);
    const int size = vertical ? gripper.cy : gripper.cx;
    if (size <= 0 || size > room) return;
    RECT middle = thumb;
    (vertical ? middle.top : middle.left) += (room - size) / 2;
    (vertical ? middle.bottom : middle.right) = (vertical ? middle.top : middle.left) + size;
    DrawThemeBackground(theme, dc, gripper_part, state, &middle, nullptr);
}

}  // namespace

bool mw_window_frame_printable(HWND window) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto extended = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    constexpr DWORD other_frames = WS_EX_DLGMODALFRAME | WS_EX_STATICEDGE | WS_EX_TOOLWINDOW;
    const bool menu_bar = !(style & WS_CHILD) && GetMenu(window);
    const bool iconic = IsIconic(window) != FALSE;
    // Minimised, an inner window shows as its caption alone, within its edges; any other shows as its icon.
    return !mw_context().has(ShellFlag::visual_styles) && (!iconic || (style & WS_CHILD)) &&
           !(style & (WS_HSCROLL | WS_VSCROLL)) && !menu_bar && !(extended & other_frames);
}

void mw_window_frame_print(HWND window, HDC dc) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    const auto extended = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE));
    const RECT outer = window_rect(window);
    RECT rect{0, 0, width_of(outer), height_of(outer)};
    // An inner window of the frame shows active while it is the client's active one and the frame shows active: the
    // frame's client tells its active window as the frame's state changes.
    HWND client = mw_context().client_wnd;
    const bool active = GetParent(window) == client
                            ? reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)) == window &&
                                  caption_shows_active(mw_context().frame_wnd)
                            : caption_shows_active(window);
    draw_edges(dc, rect, style, extended, active);
    if ((style & WS_CAPTION) == WS_CAPTION) draw_window_caption(window, dc, rect, style, active);
    if (extended & WS_EX_CLIENTEDGE) DrawEdge(dc, &rect, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
}

bool mw_frame_put_with_caption(HWND window, HDC picture) {
    HWND frame = mw_context().frame_wnd;
    const std::optional<FrameTop> place = classic_top(frame);
    return place &&
           put_top_for_good(
               frame, *place,
               {.active = caption_shows_active(frame), .menu_bar = true, .window = window, .picture = picture});
}

bool mw_frame_put_top() { return mw_frame_put_with_caption(nullptr, nullptr); }

std::optional<LRESULT> mw_frame_caption_activated(HWND frame, WPARAM active, LPARAM update) {
    // Told to leave the frame unpainted, the window system does so itself.
    if (update == mw_caption_unpainted) return std::nullopt;
    // The edges change with the caption where their colours differ; the caption alone is drawn here.
    if (GetSysColor(COLOR_ACTIVEBORDER) != GetSysColor(COLOR_INACTIVEBORDER)) return std::nullopt;
    const std::optional<FrameTop> place = classic_top(frame);
    if (!place) return std::nullopt;
    // As the frame's default procedure does, its client tells its active window.
    SendMessageW(mw_context().client_wnd, WM_NCACTIVATE, active, update);
    const LRESULT answer = DefWindowProcW(frame, WM_NCACTIVATE, active, mw_caption_unpainted);
    put_top_for_good(frame, *place, {.active = active != FALSE});
    return answer;
}

std::optional<GdiObject<HRGN>> mw_frame_top_painted(HWND frame, WPARAM update) {
    const std::optional<FrameTop> place = classic_top(frame);
    if (!place) return std::nullopt;
    const GdiObject<HRGN> drawn = drawn_on_screen(frame, *place);
    GdiObject<HRGN> rest(CreateRectRgn(0, 0, 0, 0));
    if (update == whole_window_update) {
        const RECT outer = window_rect(frame);
        const GdiObject<HRGN> window(CreateRectRgnIndirect(&outer));
        CombineRgn(rest.get(), window.get(), nullptr, RGN_COPY);
    } else {
        CombineRgn(rest.get(), reinterpret_cast<HRGN>(update), nullptr, RGN_COPY);
    }
    const GdiObject<HRGN> due(CreateRectRgn(0, 0, 0, 0));
    if (CombineRgn(due.get(), rest.get(), drawn.get(), RGN_AND) == NULLREGION) return std::nullopt;
    if (!put_top(frame, *place, {.active = caption_shows_active(frame), .menu_bar = true})) return std::nullopt;
    if (CombineRgn(rest.get(), rest.get(), drawn.get(), RGN_DIFF) == NULLREGION) rest.reset();
    return rest;
}

LRESULT mw_frame_text_set(HWND frame, const std::function<LRESULT()>& set) {
    const std::optional<FrameTop> place = classic_top(frame);
    if (!place) return set();
    // The window system draws the caption of a window that shows one anew as its text is set, in many drawings. Told
    // for that moment that the frame shows none, it leaves the caption as it is (the frame keeps its place for it
    // until it is laid out again), to be drawn here at once.
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(frame, GWL_STYLE));
    SetWindowLongPtrW(frame, GWL_STYLE, static_cast<LONG_PTR>(style & ~static_cast<DWORD>(WS_CAPTION)));
    const LRESULT answer = set();
    SetWindowLongPtrW(frame, GWL_STYLE, static_cast<LONG_PTR>(style));
    put_top_for_good(frame, *place, {.active = caption_shows_active(frame)});
    return answer;
}

bool mw_window_scroll_bars_print(HWND window, HDC dc) {
    const auto style = static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE));
    if (!(style & (WS_HSCROLL | WS_VSCROLL))) return true;
    const ScrollBarTheme theme(OpenThemeData(nullptr, L"Scrollbar"));
    if (!theme) return false;
    const RECT outer = window_rect(window);
    const POINT origin{outer.left, outer.top};
    std::optional<RECT> vertical;
    std::optional<RECT> horizontal;
    for (const auto& [bar, object] : {std::pair{WS_VSCROLL, OBJID_VSCROLL}, std::pair{WS_HSCROLL, OBJID_HSCROLL}}) {
        SCROLLBARINFO info{.cbSize = sizeof info};
        if (!(style & bar) || !GetScrollBarInfo(window, object, &info) ||
            (info.rgstate[0] & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_OFFSCREEN)))
            continue;
        draw_themed_scroll_bar(theme.get(), dc, scroll_bar_parts(info, origin, bar == WS_VSCROLL),
                               IsWindowEnabled(window) != FALSE);
        (bar == WS_VSCROLL ? vertical : horizontal) = info.rcScrollBar;
    }
    if (!vertical || !horizontal) return true;
    // The corner between the two, which each bar's place reaches into.
    RECT corner{horizontal->right, vertical->bottom, vertical->right, horizontal->bottom};
    OffsetRect(&corner, -origin.x, -origin.y);
    FillRect(dc, &corner, GetSysColorBrush(COLOR_3DFACE));
    return true;
}

}  // namespace kov
