#include "widgets/controls/button_face.h"

#include <gtest/gtest.h>
#include <shlwapi.h>
#include <uxtheme.h>

#include <optional>

#include "support/windows/picture.h"

namespace kov::test {
namespace {

struct Hls {
    explicit Hls(COLORREF color) { ColorRGBToHLS(color, &hue, &luminance, &saturation); }
    WORD hue = 0, luminance = 0, saturation = 0;
};

constexpr COLORREF theme_face = RGB(128, 128, 128);
constexpr COLORREF pixel = RGB(170, 170, 170);

TEST(ThemeTint, GivesTheFacesHueAndKeepsTheShading) {
    const COLORREF pink = RGB(255, 100, 100);
    const Hls tinted(ThemeTint(pink, theme_face, {})(pixel));
    EXPECT_EQ(tinted.hue, Hls(pink).hue);
    EXPECT_NEAR(tinted.luminance, Hls(pixel).luminance, 1);
    EXPECT_GT(Hls(ThemeTint(pink, theme_face, {.hot = true})(pixel)).luminance, tinted.luminance);
    EXPECT_LT(Hls(ThemeTint(pink, theme_face, {.pressed = true})(pixel)).luminance, tinted.luminance);
}

TEST(ThemeTint, LeavesTheThemesOwnPressedLookAndSurvivesABlackTheme) {
    EXPECT_EQ(ThemeTint(theme_face, theme_face, {.pressed = true})(RGB(1, 99, 200)), RGB(1, 99, 200));
    EXPECT_EQ(ThemeTint(RGB(0, 0, 0), RGB(0, 0, 0), {})(pixel), pixel);
}

// A button without a visual style gets nothing from here, since its owner draws the classic look; with one, it takes
// the face colour within the style's frame. A button of the test's own has its style turned off, and the desktop's
// window shows the desktop's style, when there is one.
TEST(ThemedButton, TakesTheFaceColourWithinItsFrame) {
    const COLORREF orange = RGB(255, 160, 0);
    std::optional<RECT> content;
    const auto face_of = [&](HWND button) {
        return Picture::drawn(80, 24, [&](HDC dc) {
            content = wc_draw_themed_button(button, dc, {0, 0, 80, 24}, {}, orange);
        });
    };
    const Picture untouched = Picture::drawn(80, 24, [](HDC) {});

    const HWND classic = CreateWindowA("BUTTON", "", WS_POPUP, 0, 0, 80, 24, nullptr, nullptr, nullptr, nullptr);
    ASSERT_TRUE(classic);
    // A class that no style has stands in for the button's own.
    ASSERT_EQ(SetWindowTheme(classic, nullptr, L"NoStyleHasThisClass"), S_OK);
    EXPECT_EQ(face_of(classic), untouched);
    EXPECT_FALSE(content);
    DestroyWindow(classic);

    const HTHEME style = OpenThemeData(GetDesktopWindow(), L"Button");
    const Picture face = face_of(GetDesktopWindow());
    if (!style) {
        EXPECT_EQ(face, untouched) << "the desktop has no visual style";
        EXPECT_FALSE(content);
        return;
    }
    CloseThemeData(style);
    ASSERT_TRUE(content);
    EXPECT_NEAR(Hls(face.at({40, 12})).hue, Hls(orange).hue, 2);
    EXPECT_NE(face.at({40, 0}), face.at({40, 12}));
}

TEST(ClassicButton, PressingTurnsTheFrameOver) {
    ButtonColors colors({});
    colors.highlight = RGB(255, 0, 0);
    colors.frame = RGB(0, 0, 255);
    for (const bool pressed : {false, true}) {
        const Picture face = Picture::drawn(20, 20, [&](HDC dc) {
            wc_draw_classic_frame(dc, {0, 0, 20, 20}, pressed, colors);
        });
        EXPECT_EQ(face.at({10, 1}), pressed ? colors.frame : colors.highlight);
        EXPECT_EQ(face.at({10, 18}), pressed ? colors.highlight : colors.frame);
    }
}

}  // namespace
}  // namespace kov::test
