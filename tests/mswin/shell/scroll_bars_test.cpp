#include <windows.h>

#include <gtest/gtest.h>

#include "mswin/shell/frame_drawing.h"
#include "runtime/scope_guard.h"
#include "support/windows/desktop.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

// How far along a bar, from its start, its first arrow reaches in the picture: up to the first pixel of the track,
// whose colour is taken next to the thumb.
int first_arrow_length(const Picture& picture, const RECT& bar, int thumb_start, bool vertical) {
    const auto across = [&](int along) {
        return vertical ? POINT{(bar.left + bar.right) / 2, bar.top + along}
                        : POINT{bar.left + along, (bar.top + bar.bottom) / 2};
    };
    const COLORREF track = picture.at(across(thumb_start - 1));
    for (int along = 0; along < thumb_start; ++along) {
        if (picture.at(across(along)) == track) return along;
    }
    return -1;
}

// A window's own scroll bars, drawn in its picture, have arrows as long as the window system makes them along each
// bar (SM_CYVSCROLL down a vertical one, SM_CXHSCROLL across a horizontal one), whatever the bars' thickness.
TEST(ScrollBarsInAPicture, EachBarsArrowsAreAsLongAsTheWindowSystemMakesThem) {
    NONCLIENTMETRICSA metrics{.cbSize = sizeof metrics};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    const NONCLIENTMETRICSA before = metrics;
    const ScopeExit restore([&] {
        SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof before, const_cast<NONCLIENTMETRICSA*>(&before), 0);
    });
    // Arrows longer than the bars are thick, for this test's while.
    constexpr int longer = 13;
    metrics.iScrollHeight = metrics.iScrollWidth + longer;
    ASSERT_TRUE(SystemParametersInfoA(SPI_SETNONCLIENTMETRICS, sizeof metrics, &metrics, 0));
    ASSERT_NE(GetSystemMetrics(SM_CXHSCROLL), GetSystemMetrics(SM_CXVSCROLL));

    constexpr int width = 300;
    constexpr int height = 200;
    const HWND window = CreateWindowExA(0, "Static", "", WS_POPUP | WS_HSCROLL | WS_VSCROLL, 0, 0, width, height,
                                        nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(window);
    const ScopeExit destroy([&] { DestroyWindow(window); });
    constexpr SCROLLINFO range{
        .cbSize = sizeof range, .fMask = SIF_ALL, .nMin = 0, .nMax = 99, .nPage = 10, .nPos = 60};
    for (const int bar : {SB_HORZ, SB_VERT}) SetScrollInfo(window, bar, &range, FALSE);
    const Picture picture =
        Picture::drawn(width, height, [&](HDC dc) { EXPECT_TRUE(mw_window_scroll_bars_print(window, dc)); });
    for (const auto& [object, vertical, length] : {std::tuple{OBJID_HSCROLL, false, GetSystemMetrics(SM_CXHSCROLL)},
                                                   std::tuple{OBJID_VSCROLL, true, GetSystemMetrics(SM_CYVSCROLL)}}) {
        SCOPED_TRACE(vertical ? "vertical" : "horizontal");
        SCROLLBARINFO bar{.cbSize = sizeof bar};
        ASSERT_TRUE(GetScrollBarInfo(window, object, &bar));
        EXPECT_EQ(first_arrow_length(picture, bar.rcScrollBar, bar.xyThumbTop, vertical), length);
    }
}

}  // namespace
}  // namespace kov::test
