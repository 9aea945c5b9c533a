// Every kind of widget side by side on one screen: none overlaps another or its screen's edge, and scrolling or
// changing tabs leaves no stale pixels behind.
#include <windows.h>

#include <commctrl.h>

#include <algorithm>

#include <kov/grid.h>

#include "runtime/files.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"
#include "widgets/text/text_control.h"

namespace kov::test {
namespace {

class Gallery : public KovrunTest {
protected:
    void SetUp() override {
        add_file("flag.png", read_file(source_dir() + "/tests/fuzz/seeds/picture/flag.png").value());
        start(read_file(source_dir() + "/tests/widgets/gallery.toml").value());
        form = screen("Gallery");
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(wait_until([&] { return !child_windows(form, KG_CLASS_NAME).empty(); }));
        tabs = child_windows(form, WC_TABCONTROLA).at(0);
        grid = child_windows(form, KG_CLASS_NAME).at(0);
        ASSERT_TRUE(wait_until([&] { return IsChild(form, program().focus()); }));
    }

    static RECT rect_of(HWND window) {
        RECT rect;
        GetWindowRect(window, &rect);
        return rect;
    }

    static bool shows(HWND window, const Picture& picture, bool wanted = true) {
        return wait_until([&] { return (Picture::of_screen(window) == picture) == wanted; });
    }

    HWND form = nullptr;
    HWND tabs = nullptr;
    HWND grid = nullptr;
};

TEST_F(Gallery, WidgetsLieApartAndInsideTheScreen) {
    RECT client;
    GetClientRect(form, &client);
    MapWindowPoints(form, nullptr, reinterpret_cast<POINT*>(&client), 2);
    const RECT tab_area = rect_of(tabs);
    std::vector<RECT> outside_tabs;
    for (const HWND child : child_windows(form)) {
        if (GetParent(child) != form) continue;
        const RECT rect = rect_of(child);
        RECT common;
        EXPECT_TRUE(IntersectRect(&common, &rect, &client) && EqualRect(&common, &rect))
            << window_class(child) << " " << window_text(child) << " reaches beyond the screen";
        if (child == tabs || IntersectRect(&common, &rect, &tab_area)) {
            EXPECT_TRUE(EqualRect(&common, &rect)) << window_class(child) << " straddles the tab control";
            continue;
        }
        for (const RECT& other : outside_tabs) {
            EXPECT_FALSE(IntersectRect(&common, &rect, &other))
                << window_class(child) << " " << window_text(child) << " overlaps another widget";
        }
        outside_tabs.push_back(rect);
    }
    EXPECT_GT(outside_tabs.size(), 15U);
}

TEST_F(Gallery, ChangingTabsAndScrollingLeaveNothingBehind) {
    // The tabs' rectangles cannot be asked of another program.
    constexpr POINT stock{15, 10};
    constexpr POINT about{80, 10};
    // The caret is kept out of the pictures.
    std::vector<HWND> texts = child_windows(form, text_window_class);
    std::erase_if(texts, [&](HWND text) { return GetParent(text) != form; });
    ASSERT_FALSE(texts.empty());
    const HWND name = *std::ranges::min_element(texts, {}, GetDlgCtrlID);
    const auto choose = [&](POINT tab, int index) {
        click(tabs, tab);
        EXPECT_TRUE(wait_until([&] { return TabCtrl_GetCurSel(tabs) == index; }));
        click(name, {4, 4});
    };
    const auto scroll = [&](int how) {
        for (int page = 0; page < 3; ++page) SendMessageA(grid, WM_VSCROLL, how, 0);
        click(name, {4, 4});
    };

    // Each picture to come back to is taken once the screen has painted all of it.
    click(name, {4, 4});
    ASSERT_TRUE(wait_until([&] { return program().focus() == name; }));
    ASSERT_TRUE(painted(form));
    const Picture first = Picture::of_screen(tabs);
    choose(about, 1);
    EXPECT_TRUE(shows(tabs, first, false));
    choose(stock, 0);
    EXPECT_TRUE(shows(tabs, first));

    ASSERT_TRUE(painted(form));
    const Picture top = Picture::of_screen(grid);
    scroll(SB_PAGEDOWN);
    EXPECT_TRUE(shows(grid, top, false));
    scroll(SB_PAGEUP);
    EXPECT_TRUE(shows(grid, top));

    // A smaller window cuts the tab control off, and scrolls; back at its size it shows all of it again.
    const HWND list = child_windows(form, "ListBox").at(0);
    ASSERT_TRUE(painted(form));
    const Picture items = Picture::of_screen(list);
    const RECT whole = rect_of(form);
    const SIZE size{whole.right - whole.left, whole.bottom - whole.top};
    SetWindowPos(form, nullptr, 0, 0, size.cx / 2, size.cy / 2, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(shows(tabs, first, false));
    SetWindowPos(form, nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(shows(tabs, first));
    EXPECT_TRUE(shows(list, items));
}

}  // namespace
}  // namespace kov::test
