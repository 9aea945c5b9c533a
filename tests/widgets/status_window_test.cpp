// A status window of our own class, which paints its panes itself.
#include "widgets/status_bar/status_window.h"

#include <commctrl.h>

#include <kov/status_bar.h>

#include "support/session_test.h"
#include "support/windows/desktop.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF blue = RGB(0, 0, 255);
constexpr int bar_width = 600;

class StatusWindow : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_EQ(sm_sb_insert(0, SBS_TEXT, 5), 1);
        ASSERT_EQ(sm_sb_insert(0, SBS_CAPS, 3), 2);
        wc_statusbar_rec::register_class(GetModuleHandleA(nullptr));
        window = CreateWindowExA(WS_EX_TOPMOST, status_window_class, "", WS_POPUP | WS_VISIBLE, 10, 10, bar_width, 30,
                                 nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
        const StatusBarSettings settings{.background = RGB(255, 255, 255), .highlight = blue, .shadow_width = 2};
        SendMessageA(window, status_bar_initialise, 0, reinterpret_cast<LPARAM>(&settings));
        wc_statusbar_rec::of(window)->lay_out();
        SetWindowTextA(window, "first second");
        pump_messages();
    }

    void TearDown() override {
        DestroyWindow(window);
        SessionTest::TearDown();
    }

    RECT pane(int index) const {
        RECT rect{};
        EXPECT_TRUE(SendMessageA(window, SB_GETRECT, index, reinterpret_cast<LPARAM>(&rect)));
        return rect;
    }

    LRESULT insert(const StatusRun& run) const {
        return SendMessageA(window, status_bar_insert_run, 0, reinterpret_cast<LPARAM>(&run));
    }

    HWND window = nullptr;
};

TEST_F(StatusWindow, TheMessageAreaTakesWhatTheOtherPanesLeave) {
    EXPECT_EQ(pane(0).left, 2);
    EXPECT_GT(pane(0).right, bar_width / 2);
    EXPECT_LT(pane(0).right, pane(1).left);
    EXPECT_LT(pane(1).right, pane(2).left);
    EXPECT_EQ(pane(2).right, bar_width - 2);
    EXPECT_EQ(Picture::of_client(window).at({pane(1).left + 5, 1}), blue);
}

TEST_F(StatusWindow, RepaintsOnlyFromTheFirstChange) {
    RECT damage{};
    SetWindowTextA(window, "first second");
    EXPECT_FALSE(GetUpdateRect(window, &damage, FALSE));
    SetWindowTextA(window, "first seconD");
    ASSERT_TRUE(GetUpdateRect(window, &damage, FALSE));
    EXPECT_GE(damage.left, LOWORD(SendMessageA(window, status_bar_text_extent, 11, LPARAM("first second"))));
}

TEST_F(StatusWindow, ARunColoursTheTextUntilAnEarlierOneReplacesIt) {
    const auto red_pixels = [&] {
        pump_messages();
        return Picture::of_client(window).count(red);
    };
    EXPECT_EQ(insert({.start = 6, .background_mode = OPAQUE, .background = red}), 0);
    EXPECT_GT(red_pixels(), 0);
    SendMessageA(window, status_bar_insert_run, 3, 0);
    EXPECT_EQ(red_pixels(), 0);

    EXPECT_EQ(insert({.background_mode = 7}), -1);
    insert({.background_mode = OPAQUE, .background = red});
    SendMessageA(window, status_bar_truncate_runs, 0, 0);
    EXPECT_EQ(red_pixels(), 0);
}

TEST_F(StatusWindow, StartsWithTheTextGivenAtItsInitialisation) {
    const StatusBarSettings settings{.shadow_width = 2};
    SendMessageA(window, status_bar_initialise, WPARAM("ready"), reinterpret_cast<LPARAM>(&settings));
    char text[16]{};
    EXPECT_EQ(GetWindowTextA(window, text, sizeof text), 5);
    EXPECT_STREQ(text, "ready");
}

// Frames are never wider than half the window; a bar of fixed height keeps its frames when it is resized.
TEST_F(StatusWindow, ResizingNarrowsTheFramesOnlyWhenTheHeightFollowsTheFont) {
    const struct {
        int height;
        int border;
    } cases[] = {{StatusBarSettings::automatic_height, 6}, {20, 10}};
    for (const auto& given : cases) {
        const StatusBarSettings settings{.height = given.height, .shadow_width = 10};
        SendMessageA(window, status_bar_initialise, 0, reinterpret_cast<LPARAM>(&settings));
        SetWindowPos(window, nullptr, 0, 0, bar_width, 12, SWP_NOMOVE | SWP_NOZORDER);
        int borders[3]{};
        SendMessageA(window, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
        EXPECT_EQ(borders[0], given.border) << given.height;
        EXPECT_EQ(borders[2], 2 * given.border + 2) << given.height;
        SetWindowPos(window, nullptr, 0, 0, bar_width, 30, SWP_NOMOVE | SWP_NOZORDER);
    }
}

// What the status window answered about the mouse while it told its parent of a click.
LRESULT CALLBACK asking_parent(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COMMAND && HIWORD(wparam) == status_bar_mouse_code) {
        const auto bar = reinterpret_cast<HWND>(lparam);
        SetWindowLongPtrA(window, GWLP_USERDATA, SendMessageA(bar, status_bar_query_mouse, 0, 0));
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

TEST_F(StatusWindow, AClickTellsTheParentWhichCharacterItHit) {
    const WNDCLASSA parent_class{
        .lpfnWndProc = asking_parent, .hInstance = GetModuleHandleA(nullptr), .lpszClassName = "status parent"};
    RegisterClassA(&parent_class);
    const HWND parent = CreateWindowExA(0, parent_class.lpszClassName, "", WS_POPUP, 0, 0, bar_width, 30, nullptr,
                                        nullptr, GetModuleHandleA(nullptr), nullptr);
    SetParent(window, parent);
    SetWindowLongPtrA(window, GWL_STYLE, (GetWindowLongPtrA(window, GWL_STYLE) & ~WS_POPUP) | WS_CHILD);
    const auto click_at = [&](int x) {
        SetWindowLongPtrA(parent, GWLP_USERDATA, -1);
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x, 10));
        return GetWindowLongPtrA(parent, GWLP_USERDATA);
    };
    const int second = LOWORD(SendMessageA(window, status_bar_text_extent, 6, LPARAM("first second")));
    EXPECT_EQ(click_at(pane(0).left + 3 + second + 2), MAKELONG(6, WM_LBUTTONDOWN));
    EXPECT_EQ(click_at(pane(1).left + 1), MAKELONG(0, WM_LBUTTONDOWN)) << "left of any text";
    EXPECT_EQ(LOWORD(click_at(bar_width - 1)), 0xFFFF) << "in no pane";
    EXPECT_EQ(SendMessageA(window, status_bar_query_mouse, 0, 0), 0) << "only while the parent is told";
    DestroyWindow(window);
    window = nullptr;
    DestroyWindow(parent);
}

}  // namespace
}  // namespace kov::test
