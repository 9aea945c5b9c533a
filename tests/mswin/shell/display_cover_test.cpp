#include "mswin/shell/display_cover.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "support/windows/desktop.h"
#include "support/windows/picture.h"

namespace kov {
namespace {

using test::look_once_still;
using test::Picture;

constexpr const char* plain_class = "plain colour";
COLORREF plain_colour = RGB(200, 0, 0);

// A window that fills itself with plain_colour.
LRESULT CALLBACK plain_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_ERASEBKGND) return 1;
    if (message != WM_PAINT) return DefWindowProcA(window, message, wparam, lparam);
    PAINTSTRUCT paint;
    BeginPaint(window, &paint);
    const HBRUSH brush = CreateSolidBrush(plain_colour);
    FillRect(paint.hdc, &paint.rcPaint, brush);
    DeleteObject(brush);
    EndPaint(window, &paint);
    return 0;
}

struct PlainWindow {
    PlainWindow() {
        const WNDCLASSA description{.lpfnWndProc = plain_procedure, .lpszClassName = plain_class};
        RegisterClassA(&description);
        window = CreateWindowExA(0, plain_class, "", WS_POPUP | WS_VISIBLE, 40, 30, 200, 150, nullptr, nullptr, nullptr,
                                 nullptr);
    }
    PlainWindow(const PlainWindow&) = delete;
    PlainWindow& operator=(const PlainWindow&) = delete;
    ~PlainWindow() {
        DestroyWindow(window);
        UnregisterClassA(plain_class, nullptr);
    }
    HWND window;
};

// A cover that its caller never takes away keeps the display as it was until its longest wait, then goes and shows
// the window below it as that window has drawn itself meanwhile.
TEST(DisplayCover, LeftInPlaceGoesAtItsLongestWaitAndShowsTheWindowAsDrawn) {
    constexpr std::chrono::milliseconds longest{2000};
    plain_colour = RGB(200, 0, 0);
    const PlainWindow owner;
    ASSERT_TRUE(owner.window);
    RECT place{};
    GetWindowRect(owner.window, &place);
    const auto shown = [&] { return Picture::of_screen().part(place); };
    const std::optional<Picture> before = look_once_still(owner.window, shown);
    ASSERT_TRUE(before);
    ASSERT_EQ(before->count(plain_colour), before->width() * before->height());

    const DWORD covered_at = GetTickCount();
    const HWND cover = mw_display_cover(owner.window, place, longest);
    ASSERT_TRUE(cover);
    plain_colour = RGB(0, 160, 0);
    RedrawWindow(owner.window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const std::optional<Picture> covered = look_once_still(owner.window, shown);
    ASSERT_TRUE(IsWindow(cover)) << "the cover went before its time";
    EXPECT_TRUE(covered == before) << "the window's new colour shows through the cover";

    ASSERT_TRUE(test::wait_until([&] { return !IsWindow(cover); }));
    EXPECT_GE(GetTickCount() - covered_at, static_cast<DWORD>(longest.count()));
    const std::optional<Picture> after = look_once_still(owner.window, shown);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->count(plain_colour), after->width() * after->height()) << "the window shows as it has drawn";
}

}  // namespace
}  // namespace kov
