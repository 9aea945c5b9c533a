// The state and the messages of a status window.
#include "widgets/status_bar/status_window.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include <kov/status_bar.h>

#include "mswin/boundary.h"
#include "mswin/context.h"
#include "mswin/gdi/draw_at_once.h"
#include "mswin/gdi/palette.h"
#include "mswin/gdi/text.h"
#include "mswin/monitors.h"
#include "runtime/text.h"
#include "widgets/fields/placement.h"

namespace kov {
namespace {

// The height that asks the toolbar library to keep the bar's own.
constexpr WORD library_height = 0xFFFF;

}  // namespace

wc_statusbar_rec::wc_statusbar_rec(HWND window, WNDPROC previous, const StatusBarSettings& settings)
    : window_(window),
      previous_(previous),
      settings_(settings),
      border_(std::max(settings.shadow_width, 0)),
      font_(GetStockFont(SYSTEM_FIXED_FONT)),
      runs_{plain_run(0)} {
    delete of(window);
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

void wc_statusbar_rec::register_class(HINSTANCE instance) {
    const WNDCLASSA description{.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW,
                                .lpfnWndProc = procedure,
                                .hInstance = instance,
                                .hCursor = LoadCursor(nullptr, IDC_ARROW),
                                .lpszClassName = status_window_class};
    RegisterClassA(&description);
}

// The window owns its record, and deletes it at WM_NCDESTROY.
wc_statusbar_rec& wc_statusbar_rec::adopt(HWND common_bar, const StatusBarSettings& settings) {
    const LONG_PTR previous = SetWindowLongPtrA(common_bar, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
    return *new wc_statusbar_rec(common_bar, reinterpret_cast<WNDPROC>(previous), settings);
}

wc_statusbar_rec* wc_statusbar_rec::of(HWND window) {
    return window ? reinterpret_cast<wc_statusbar_rec*>(GetWindowLongPtrA(window, GWLP_USERDATA)) : nullptr;
}

void wc_statusbar_rec::set_text(std::string_view text) {
    if (text == text_) return;
    const auto first_change = static_cast<int>(std::ranges::mismatch(text_, text).in1 - text_.begin());
    text_ = text;
    invalidate_from(first_change);
}

StatusRun wc_statusbar_rec::plain_run(int start) const {
    return {start, TRANSPARENT, settings_.flags, settings_.text, settings_.background};
}

void wc_statusbar_rec::insert_run(const StatusRun& run) {
    std::erase_if(runs_, [&](const StatusRun& other) { return other.start >= run.start; });
    runs_.push_back(run);
}

void wc_statusbar_rec::truncate_runs(int column) {
    std::erase_if(runs_, [&](const StatusRun& run) { return run.start >= column; });
    if (runs_.empty()) runs_.push_back(plain_run(0));
}

void wc_statusbar_rec::set_font(Font font) {
    if (font) SetWindowFont(window_, font.get(), TRUE);
    if (font) kept_font_ = std::move(font);
}

void wc_statusbar_rec::report_mouse(const WindowMessage& event) {
    mouse_ = event;
    FORWARD_WM_COMMAND(GetParent(window_), GetDlgCtrlID(window_), window_, status_bar_mouse_code, SendMessageA);
    mouse_.reset();
}

LRESULT wc_statusbar_rec::size_for(int characters) const {
    const TEXTMETRICA metrics = text_metrics();
    const int borders = paints_itself() ? 2 * border_ : 0;
    const bool automatic = settings_.height == StatusBarSettings::automatic_height;
    return MAKELONG(characters * metrics.tmMaxCharWidth + borders,
                    automatic ? metrics.tmHeight + borders : settings_.height);
}

std::optional<LRESULT> wc_statusbar_rec::handle_private(const WindowMessage& event) {
    const int number = static_cast<int>(event.wparam);
    switch (event.message) {
        case status_bar_inner_size: return MAKELONG(width_of(inner_rect()), height_of(inner_rect()));
        case status_bar_text_extent:
            return MAKELONG(text_width({reinterpret_cast<const char*>(event.lparam), event.wparam}),
                            text_metrics().tmHeight);
        case status_bar_size_for: return size_for(number);
        case status_bar_query_mouse:
            if (!mouse_) return 0;
            return MAKELONG(column_at({GET_X_LPARAM(mouse_->lparam), GET_Y_LPARAM(mouse_->lparam)}), mouse_->message);
        case status_bar_truncate_runs:
            truncate_runs(number);
            invalidate_from(number);
            return 0;
        case status_bar_insert_run: {
            const StatusRun run = event.lparam ? *reinterpret_cast<const StatusRun*>(event.lparam) : plain_run(number);
            if (run.background_mode != TRANSPARENT && run.background_mode != OPAQUE) return -1;
            insert_run(run);
            invalidate_from(run.start);
            return 0;
        }
        case status_bar_set_kinds:
            kinds_.assign(reinterpret_cast<const int*>(event.lparam),
                          reinterpret_cast<const int*>(event.lparam) + std::clamp(number, 0, pane_count()));
            return TRUE;
        default: return std::nullopt;
    }
}

// What a common status bar would do itself.
std::optional<LRESULT> wc_statusbar_rec::handle_as_own_window(const WindowMessage& event) {
    const int number = static_cast<int>(event.wparam);
    int* numbers = reinterpret_cast<int*>(event.lparam);
    switch (event.message) {
        // The background is drawn with the panes, at once: erased first, the bar would show blank.
        case WM_ERASEBKGND: return TRUE;
        case WM_PAINT: {
            PAINTSTRUCT painting;
            BeginPaint(window_, &painting);
            mw_paint_per_monitor(painting, [&](HDC dc, const RECT& area) {
                draw_at_once(dc, area, [&](HDC sheet) {
                    fill_background(sheet);
                    paint(sheet);
                });
            });
            EndPaint(window_, &painting);
            return 0;
        }
        case WM_SIZE:
            if (settings_.height != StatusBarSettings::automatic_height) return std::nullopt;
            [[fallthrough]];
        case WM_MOVE:
        case WM_ENABLE: {
            // Frames never take more than half the window, nor more than configured: a border measured against
            // the one it replaces would alternate between the two at each message.
            const RECT area = client_rect(window_);
            border_ = std::clamp<int>(settings_.shadow_width, 0, std::min(area.right, area.bottom) / 2);
            InvalidateRect(window_, nullptr, TRUE);
            return std::nullopt;
        }
        case SB_GETPARTS:
            if (numbers) std::copy_n(edges_.begin(), std::clamp(number, 0, pane_count()), numbers);
            return pane_count();
        case SB_GETBORDERS: std::ranges::copy(std::array{border_, border_, 2 * border_ + 2}, numbers); return TRUE;
        case SB_GETRECT:
            if (number < 0 || number >= pane_count()) return FALSE;
            *reinterpret_cast<RECT*>(event.lparam) = pane_rect(number);
            return TRUE;
        default: return std::nullopt;
    }
}

// A common status bar paints its background and frames in the system's colours; with the INI file's it is painted
// here, its size grip included.
std::optional<LRESULT> wc_statusbar_rec::paint_in_own_colors(const WindowMessage& event) {
    if ((settings_.flags & static_cast<unsigned>(StatusBarFlag::system_colors)) != 0) return std::nullopt;
    if (event.message == WM_ERASEBKGND) return handle_as_own_window(event);
    if (event.message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT painting;
    BeginPaint(window_, &painting);
    mw_paint_per_monitor(painting, [&](HDC dc, const RECT& painted) {
        draw_at_once(dc, painted, [&](HDC sheet) {
            fill_background(sheet);
            paint(sheet);
            if ((wc_window_style(window_) & SBARS_SIZEGRIP) == 0 || IsZoomed(GetParent(window_))) return;
            const RECT area = client_rect(window_);
            const int size = GetSystemMetrics(SM_CXVSCROLL);
            RECT grip{area.right - size, area.bottom - size, area.right, area.bottom};
            DrawFrameControl(sheet, &grip, DFC_SCROLL, DFCS_SCROLLSIZEGRIP);
        });
    });
    EndPaint(window_, &painting);
    return 0;
}

// The common status bar fills its background itself as it paints, and has the parent draw the panes' text; on a
// sheet, all of it reaches the display at once.
std::optional<LRESULT> wc_statusbar_rec::paint_as_common_bar(const WindowMessage& event) const {
    if (event.message == WM_ERASEBKGND) return TRUE;
    if (event.message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT painting;
    BeginPaint(window_, &painting);
    draw_at_once(painting.hdc, client_rect(window_), [&](HDC sheet) {
        CallWindowProcA(previous_, window_, WM_PRINTCLIENT, reinterpret_cast<WPARAM>(sheet), PRF_CLIENT);
    });
    EndPaint(window_, &painting);
    return 0;
}

void wc_statusbar_rec::fill_background(HDC dc) const {
    SetBkColor(dc, settings_.background);
    mw_fill_rect_bkcolor(dc, client_rect(window_));
}

std::optional<LRESULT> wc_statusbar_rec::handle(const WindowMessage& event) {
    if (const std::optional<LRESULT> answer = handle_private(event)) return answer;
    if (const std::optional<LRESULT> answer = paints_itself() ? handle_as_own_window(event) : std::nullopt)
        return answer;
    if (const std::optional<LRESULT> answer = paint_in_own_colors(event)) return answer;
    if (const std::optional<LRESULT> answer = paints_itself() ? std::nullopt : paint_as_common_bar(event))
        return answer;
    if (event.message >= WM_LBUTTONDOWN && event.message <= WM_MBUTTONDBLCLK) report_mouse(event);
    switch (event.message) {
        case WM_SIZE:
            pass_on(event);
            lay_out();
            return 0;
        case WM_SETTEXT: set_text(text_view(reinterpret_cast<const char*>(event.lparam))); return TRUE;
        case WM_GETTEXT: return LRESULT(copy_text({reinterpret_cast<char*>(event.lparam), event.wparam}, text_));
        case WM_GETTEXTLENGTH: return std::ssize(text_);
        case WM_GETFONT: return font_ == GetStockFont(SYSTEM_FONT) ? 0 : reinterpret_cast<LRESULT>(font_);
        case WM_SETFONT:
            if (GetObjectType(HGDIOBJ(event.wparam)) == OBJ_FONT) font_ = reinterpret_cast<HFONT>(event.wparam);
            if (LOWORD(event.lparam)) InvalidateRect(window_, nullptr, TRUE);
            break;
        case SB_SETPARTS:
            if (const int* edges = reinterpret_cast<const int*>(event.lparam))
                edges_.assign(edges, edges + event.wparam);
            break;
        default: break;
    }
    return std::nullopt;
}

// The toolbar library gives the bar its place in the frame, and keeps a height that the INI file has fixed. The
// control must be told that height as well, or it takes its own again at its next WM_SIZE.
LRESULT wc_statusbar_rec::pass_on(const WindowMessage& event) const {
    const bool fixed_height = settings_.height != StatusBarSettings::automatic_height;
    const bool for_library = event.message != SB_SETMINHEIGHT || fixed_height;
    if (for_library && mw_hooks.toolbars_status_bar_message(event)) {
        if (event.message == SB_SETMINHEIGHT && !paints_itself() && LOWORD(event.wparam) != library_height)
            set_control_height(LOWORD(event.wparam));
        return TRUE;
    }
    return CallWindowProcA(previous_ ? previous_ : DefWindowProcA, window_, event.message, event.wparam, event.lparam);
}

// The control's least height is that of its drawing area, to which it adds borders of its own choice: they are
// learnt from one try.
void wc_statusbar_rec::set_control_height(int height) const {
    const auto resize = [&](int inner) {
        CallWindowProcA(previous_, window_, SB_SETMINHEIGHT, static_cast<WPARAM>(std::max(inner, 0)), 0);
        CallWindowProcA(previous_, window_, WM_SIZE, SIZE_RESTORED, 0);
        return height_of(window_rect(window_));
    };
    const int borders = resize(height) - height;
    if (borders > 0) resize(height - borders);
}

LRESULT CALLBACK wc_statusbar_rec::procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return mw_within_boundary(
        [&]() -> LRESULT {
            const WindowMessage event{window, message, wparam, lparam};
            wc_statusbar_rec* bar = of(window);
            if (message == status_bar_initialise) {
                bar = new wc_statusbar_rec(window, bar ? bar->previous_ : nullptr,
                                           *reinterpret_cast<StatusBarSettings*>(lparam));
                if (wparam) bar->set_text(text_view(reinterpret_cast<const char*>(wparam)));
                return 0;
            }
            if (!bar) return DefWindowProcA(window, message, wparam, lparam);
            if (const std::optional<LRESULT> answer = bar->handle(event)) return *answer;
            const LRESULT result = bar->pass_on(event);
            if (message == WM_NCDESTROY) {
                SetWindowLongPtrA(window, GWLP_USERDATA, 0);
                if (mw_context().status_wnd == window) mw_context().status_wnd = nullptr;
                delete bar;
            }
            return result;
        },
        message == status_bar_initialise ? -1 : 0);
}

}  // namespace kov
