// The frame's status line in the colours that the INI file gives it.
#include <windows.h>

#include <commctrl.h>

#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

constexpr COLORREF background = RGB(250, 230, 40);
constexpr COLORREF highlight = RGB(40, 40, 250);
constexpr COLORREF shadow = RGB(250, 40, 40);

constexpr const char* screen_with_panes = R"toml(
title = "Main"
lines = 4
columns = 20
entry_function = "panes"
kpl = '''
proc panes
    call sm_sb_insert(0, SBS_TEXT, 10)
    call sm_sb_insert(0, SBS_CAPS, 3)
'''
)toml";

class StatusLineColors : public KovrunTest {
protected:
    HWND status_line(const std::string& flags) {
        start(screen_with_panes,
              "FrameTitle=test\n[Corvane StatusLine]\nBackColor=250/230/40\nHighLightColor=40/40/250\n"
              "ShadowColor=250/40/40\nTextColor=0/0/0\nFlags=" +
                  flags);
        HWND bar = nullptr;
        const auto found = [&] {
            return (bar = FindWindowExA(frame(), nullptr, STATUSCLASSNAMEA, nullptr)) != nullptr;
        };
        if (!wait_until(found) || !wait_until([&] { return SendMessageA(bar, SB_GETPARTS, 0, 0) == 3; }))
            return nullptr;
        return bar;
    }
};

TEST_F(StatusLineColors, TakeTheBackgroundAndTheEdgesOfTheIniFile) {
    const HWND bar = status_line("STATUSBARCOLORS");
    ASSERT_TRUE(bar);
    const auto shows = [&](COLORREF color, int least) {
        return wait_until([&] { return Picture::of_screen(bar).count(color) >= least; });
    };
    RECT area;
    GetClientRect(bar, &area);
    EXPECT_TRUE(shows(background, area.right * area.bottom / 2));
    EXPECT_TRUE(shows(highlight, area.right));
    EXPECT_TRUE(shows(shadow, area.right));
}

TEST_F(StatusLineColors, FollowTheSystemWithoutTheFlag) {
    const HWND bar = status_line("");
    ASSERT_TRUE(bar);
    ASSERT_TRUE(wait_until([&] { return Picture::of_screen(bar).count(GetSysColor(COLOR_BTNFACE)) > 1000; }));
    const Picture picture = Picture::of_screen(bar);
    EXPECT_EQ(picture.count(background), 0);
    EXPECT_EQ(picture.count(highlight), 0);
}

// A timed message is shown as a notice, as are the quiet errors such as "No help is available.".
TEST_F(StatusLineColors, ShowANoticeInTheTextColour) {
    start(R"toml(
title = "Main"
lines = 4
columns = 20
entry_function = "note"
kpl = '''
proc note
    msg emsg "%Mt(600)The order was sent to the warehouse."
'''
)toml",
          "FrameTitle=test\n[Corvane StatusLine]\nBackColor=250/230/40\nHighLightColor=40/40/250\n"
          "ShadowColor=250/40/40\nTextColor=0/0/0\nFlags=STATUSBARCOLORS");
    HWND bar = nullptr;
    ASSERT_TRUE(wait_until([&] { return (bar = FindWindowExA(frame(), nullptr, STATUSCLASSNAMEA, nullptr)); }));
    ASSERT_TRUE(wait_until([&] { return window_text(bar).starts_with("The order was sent"); }));
    // The left half, away from the size grip.
    const auto text_pixels = [&] {
        const Picture bar_picture = Picture::of_screen(bar);
        return bar_picture.part({0, 0, bar_picture.width() / 2, bar_picture.height()}).count(RGB(0, 0, 0));
    };
    EXPECT_TRUE(wait_until([&] { return text_pixels() > 50; }))
        << "the notice is not drawn in the status line's text colour";
}

}  // namespace
}  // namespace kov::test
