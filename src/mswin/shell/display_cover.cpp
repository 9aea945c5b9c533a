#include "mswin/shell/display_cover.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "mswin/boundary.h"
#include "mswin/context.h"
#include "mswin/gdi/handles.h"
#include "mswin/monitors.h"
#include "runtime/boundary.h"

namespace kov {
namespace {

constexpr const char* cover_class = "kovcover";
constexpr const char* backstop_class = "kovbackstop";
// Long enough for the display to have taken the cover's last picture, which it takes while the program waits.
constexpr UINT shown_ms = 40;
constexpr UINT_PTR going_timer = 1;
// A cover that is not taken away in time shows its owner as the owner has drawn itself, and goes.
constexpr UINT_PTR longest_timer = 2;
constexpr BYTE opaque = 255;

// What the cover shows, the picture of its place, with each pixel's opacity: the cover shows it where it is opaque and
// lets what stands below show elsewhere, all of it in one update of the display.
struct CoverPicture {
    CoverPicture(OwnedDc sheet, Bitmap bits, std::span<uint32_t> held, SIZE extent)
        : dc(std::move(sheet)), bitmap(std::move(bits)), selected(dc.get(), bitmap.get()), pixels(held), size(extent) {}
    OwnedDc dc;
    Bitmap bitmap;
    SelectedObject selected;
    std::span<uint32_t> pixels;  // 0xAARRGGBB, rows from the top, each colour weighed by its opacity
    SIZE size;
    // Where other programs' windows stand in front of the cover, in its coordinates: it shows nothing there.
    std::vector<RECT> left_out;
};

// The one cover, its picture and its backstop, which go with it.
HWND shown_cover = nullptr;
std::unique_ptr<CoverPicture> shown_picture;
HWND shown_backstop = nullptr;

void show_picture(HDC dc, const RECT& area) {
    if (!shown_picture) return;
    BitBlt(dc, area.left, area.top, width_of(area), height_of(area), shown_picture->dc.get(), area.left, area.top,
           SRCCOPY);
}

// The backstop holds the picture from its first drawing on. Nothing for another message.
std::optional<LRESULT> paint_picture(HWND window, UINT message, WPARAM wparam) {
    if (message == WM_ERASEBKGND) {
        show_picture(reinterpret_cast<HDC>(wparam), client_rect(window));
        return 1;
    }
    if (message != WM_PAINT) return std::nullopt;
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    show_picture(paint.hdc, paint.rcPaint);
    EndPaint(window, &paint);
    return 0;
}

// The picture is opaque within `shown` (in the cover's coordinates), but where other programs' windows stand in front
// of the cover, and wholly clear elsewhere.
void set_opacity(CoverPicture& picture, std::span<const RECT> shown) {
    constexpr uint32_t opaque_pixel = 0xFF000000;
    constexpr uint32_t colour = 0x00FFFFFF;
    const auto width = static_cast<size_t>(picture.size.cx);
    std::vector<char> row_shown(width);
    // What was drawn on the picture has reached its pixels.
    GdiFlush();
    const auto mark = [&](const RECT& area, LONG y, char value) {
        if (y < area.top || y >= area.bottom) return;
        const LONG from = std::max<LONG>(area.left, 0);
        const LONG to = std::min<LONG>(area.right, picture.size.cx);
        for (LONG x = from; x < to; ++x) row_shown[static_cast<size_t>(x)] = value;
    };
    for (LONG y = 0; y < picture.size.cy; ++y) {
        std::ranges::fill(row_shown, 0);
        for (const RECT& area : shown) mark(area, y, 1);
        for (const RECT& area : picture.left_out) mark(area, y, 0);
        const std::span<uint32_t> row = picture.pixels.subspan(static_cast<size_t>(y) * width, width);
        for (size_t x = 0; x < width; ++x) row[x] = row_shown[x] ? (row[x] & colour) | opaque_pixel : 0;
    }
}

// The picture as it stands goes to the display, in one update.
bool show_on_cover(HWND cover, const CoverPicture& picture) {
    const RECT place = window_rect(cover);
    POINT at{place.left, place.top};
    SIZE size = picture.size;
    POINT from{0, 0};
    BLENDFUNCTION blend{.BlendOp = AC_SRC_OVER, .SourceConstantAlpha = opaque, .AlphaFormat = AC_SRC_ALPHA};
    return UpdateLayeredWindow(cover, nullptr, &at, &size, picture.dc.get(), &from, 0, &blend, ULW_ALPHA) != FALSE;
}

// The backstop goes first, unseen behind the cover.
void take_away(HWND cover) {
    if (shown_backstop) DestroyWindow(shown_backstop);
    if (cover) DestroyWindow(cover);
}

LRESULT CALLBACK cover_procedure(HWND cover, UINT message, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary([&]() -> LRESULT {
        switch (message) {
            case WM_NCDESTROY:
                if (cover != shown_cover) break;
                shown_cover = nullptr;
                // Gone with its owner, the cover takes its backstop with it.
                if (shown_backstop) DestroyWindow(shown_backstop);
                shown_picture.reset();
                break;
            case WM_TIMER:
                if (wparam == longest_timer) {
                    KillTimer(cover, longest_timer);
                    mw_display_uncover(cover, GetWindow(cover, GW_OWNER));
                    return 0;
                }
                if (wparam != going_timer) break;
                take_away(cover);
                return 0;
            default: break;
        }
        return DefWindowProcA(cover, message, wparam, lparam);
    });
}
KOV_BOUNDARY(0)

// The backstop stands right behind the cover's owner, as large as the cover: a press that passes the cover goes to the
// owner where the owner stands now, or to a window in front of the owner, and to the backstop everywhere else. There
// it does nothing: where the owner no longer stands, the cover may still show it, and a press would go to a window
// behind, another program's or the desktop's, which would take the front from this program. Should it show, it shows
// the cover's picture.
LRESULT CALLBACK backstop_procedure(HWND backstop, UINT message, WPARAM wparam, LPARAM lparam) try {
    return mw_within_boundary([&]() -> LRESULT {
        if (const std::optional<LRESULT> painted = paint_picture(backstop, message, wparam)) return *painted;
        if (message == WM_MOUSEACTIVATE) return MA_NOACTIVATEANDEAT;
        if (message == WM_NCDESTROY && backstop == shown_backstop) shown_backstop = nullptr;
        return DefWindowProcA(backstop, message, wparam, lparam);
    });
}
KOV_BOUNDARY(0)

void put_backstop_behind(HWND owner) {
    if (shown_backstop)
        SetWindowPos(shown_backstop, owner, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

// The cover shows its picture only where no other program's window stands in front of it in the window order (one kept
// on top). Such a window shows over the cover anyway; but a display may stack the cover, shown later, over it, and the
// cover's picture would show there, with the frame put on it as the cover goes. (The program's own windows in front of
// the frame are put on that picture too.) The backstop, shown later still, leaves out the same.
void leave_out_others_in_front(HWND cover, HWND backstop, CoverPicture& picture) {
    const RECT place = window_rect(cover);
    const RECT whole = client_rect(cover);
    GdiObject<HRGN> shown(CreateRectRgnIndirect(&whole));
    for (HWND front = GetWindow(cover, GW_HWNDPREV); front && shown; front = GetWindow(front, GW_HWNDPREV)) {
        RECT covered = window_rect(front);
        OffsetRect(&covered, -place.left, -place.top);
        DWORD program = 0;
        GetWindowThreadProcessId(front, &program);
        if (program == GetCurrentProcessId() || !IsWindowVisible(front) || !IntersectRect(&covered, &covered, &whole))
            continue;
        picture.left_out.push_back(covered);
        if (const GdiObject<HRGN> hole(CreateRectRgnIndirect(&covered)); hole)
            CombineRgn(shown.get(), shown.get(), hole.get(), RGN_DIFF);
    }
    // The window system owns a region from here on.
    if (!picture.left_out.empty() && shown && SetWindowRgn(backstop, shown.get(), FALSE)) (void)shown.release();
}

// A picture of what the display shows over the place; none where it cannot be taken.
std::unique_ptr<CoverPicture> display_picture(const RECT& place) {
    const WindowDc display(nullptr);
    if (!display || IsRectEmpty(&place)) return nullptr;
    const SIZE size{width_of(place), height_of(place)};
    BITMAPINFO format{.bmiHeader = {.biSize = sizeof(BITMAPINFOHEADER),
                                    .biWidth = size.cx,
                                    .biHeight = -size.cy,  // rows from the top
                                    .biPlanes = 1,
                                    .biBitCount = 32,
                                    .biCompression = BI_RGB}};
    void* bits = nullptr;
    OwnedDc dc(CreateCompatibleDC(display));
    Bitmap bitmap(CreateDIBSection(display, &format, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc || !bitmap || !bits) return nullptr;
    const std::span pixels(static_cast<uint32_t*>(bits), static_cast<size_t>(size.cx) * static_cast<size_t>(size.cy));
    auto picture = std::make_unique<CoverPicture>(std::move(dc), std::move(bitmap), pixels, size);
    if (!BitBlt(picture->dc.get(), 0, 0, size.cx, size.cy, display, place.left, place.top, SRCCOPY)) return nullptr;
    return picture;
}

}  // namespace

HWND mw_display_cover(HWND owner, const RECT& place, std::chrono::milliseconds longest) {
    // Taken over a cover that is still going, which shows what lies below it.
    std::unique_ptr<CoverPicture> picture = display_picture(place);
    take_away(shown_cover);
    if (!picture) return nullptr;
    const WNDCLASSA description{
        .lpfnWndProc = cover_procedure, .hInstance = mw_context().instance, .lpszClassName = cover_class};
    RegisterClassA(&description);
    const WNDCLASSA backstop_description{.lpfnWndProc = backstop_procedure,
                                         .hInstance = mw_context().instance,
                                         .hCursor = LoadCursorA(nullptr, IDC_ARROW),
                                         .lpszClassName = backstop_class};
    RegisterClassA(&backstop_description);
    shown_picture = std::move(picture);
    // Layered and transparent, it is passed over wherever the window system looks for the window under the mouse: a
    // press while it shows goes where it would go without it. (Answering its hit test as transparent is not enough: a
    // window system may then look for the press's window only in the cover's owner, and only where the owner lies next
    // behind it, which a hidden window that the owner owns too can prevent: the press is lost.) Where no window stands,
    // the backstop takes it. Owned by none, it can stand behind the owner.
    shown_cover = CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE | WS_EX_LAYERED | WS_EX_TRANSPARENT, cover_class,
                                  "", WS_POPUP, place.left, place.top, width_of(place), height_of(place), owner,
                                  nullptr, mw_context().instance, nullptr);
    shown_backstop =
        CreateWindowExA(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, backstop_class, "", WS_POPUP, place.left, place.top,
                        width_of(place), height_of(place), nullptr, nullptr, mw_context().instance, nullptr);
    if (shown_cover && shown_backstop) {
        leave_out_others_in_front(shown_cover, shown_backstop, *shown_picture);
        const RECT whole = client_rect(shown_cover);
        set_opacity(*shown_picture, std::span(&whole, 1));
    }
    if (!shown_cover || !shown_backstop || !show_on_cover(shown_cover, *shown_picture)) {
        take_away(shown_cover);
        shown_picture.reset();
        return nullptr;
    }
    // Made, it stands in front of the windows of its band already; the backstop comes behind it.
    SetWindowPos(shown_cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    put_backstop_behind(owner);
    SetTimer(shown_cover, longest_timer, static_cast<UINT>(longest.count()), nullptr);
    return shown_cover;
}

void mw_display_cover_to_front(HWND cover) {
    if (!cover || cover != shown_cover) return;
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    put_backstop_behind(GetWindow(cover, GW_OWNER));
}

void mw_display_cover_follow_owner(HWND owner, const WINDOWPOS& change) {
    if (!shown_backstop || GetWindow(shown_cover, GW_OWNER) != owner || (change.flags & SWP_NOZORDER)) return;
    HWND after = change.hwndInsertAfter;
    if (after == HWND_TOP) {
        // Come to the top, the owner stands behind the windows that it owns only, the cover first among them; the
        // backstop stays behind the cover wherever it goes, never shown. Where the owner stands so already, it stays.
        HWND front = GetWindow(owner, GW_HWNDPREV);
        while (front && (GetWindow(front, GW_OWNER) == owner || !IsWindowVisible(front)))
            front = GetWindow(front, GW_HWNDPREV);
        if (!front || (GetWindowLongA(front, GWL_EXSTYLE) & WS_EX_TOPMOST)) return;
        // Another program's window may have come in front of the cover itself since it showed: the cover goes in
        // front of it first, as it will stand once the owner has come up, so that the backstop does too.
        SetWindowPos(shown_cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = shown_cover;
    }
    if (after == HWND_BOTTOM || after == HWND_TOPMOST || after == HWND_NOTOPMOST || after == shown_backstop ||
        after == GetWindow(owner, GW_HWNDPREV))
        return;
    SetWindowPos(shown_backstop, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void mw_display_uncover(HWND cover, HWND window) {
    if (!cover || cover != shown_cover) return;
    const RECT place = window_rect(cover);
    std::vector<RECT> drawn_places;
    const auto put_on_picture = [&](HWND drawn_window) {
        RECT shown = window_rect(drawn_window);
        if (const WindowDc drawn(drawn_window, DCX_WINDOW | DCX_CACHE); drawn) {
            BitBlt(shown_picture->dc.get(), shown.left - place.left, shown.top - place.top, width_of(shown),
                   height_of(shown), drawn, 0, 0, SRCCOPY);
        }
        OffsetRect(&shown, -place.left, -place.top);
        drawn_places.push_back(shown);
    };
    put_on_picture(window);
    // The program's windows in front of it, each over those behind it.
    for (HWND front = GetWindow(window, GW_HWNDPREV); front; front = GetWindow(front, GW_HWNDPREV)) {
        if (front != cover && IsWindowVisible(front) &&
            GetWindowThreadProcessId(front, nullptr) == GetCurrentThreadId())
            put_on_picture(front);
    }
    // Beside those windows the display shows what stands there now, in the same update as their pictures: the cover is
    // clear there, and a press there goes where it shows, the backstop gone unseen behind the cover.
    if (shown_backstop) DestroyWindow(shown_backstop);
    set_opacity(*shown_picture, drawn_places);
    show_on_cover(cover, *shown_picture);
    KillTimer(cover, longest_timer);
    SetTimer(cover, going_timer, shown_ms, nullptr);
}

}  // namespace kov
